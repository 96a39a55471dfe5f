// The SQLite store on its own: what must hold on disk and between processes.
#include "platform/services/sqlite_preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "full_disk.hpp"
#include "platform/services/log.hpp"
#include "temp_folder.hpp"

namespace qv {
namespace {

// open() reads file_ at the moment of the call, so a test can point file_ elsewhere first. Every
// store opened this way reports to the same log_, which lets one check at the end cover them all.
class SqlitePreferenceStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<SqlitePreferenceStore> open() {
        return SqlitePreferenceStore::open(file_, log_);
    }

    test::TempFolder folder_;
    // Built from folder_, so it must stay declared after it.
    std::filesystem::path file_ = folder_ / "prefs.sqlite";
    MemoryLog log_;
};

TEST_F(SqlitePreferenceStoreTest, ValuesSurviveClosingAndOpeningAgain) {
    {
        auto store = open();
        EXPECT_FALSE(store->inMemory());
        store->setInt("bestTime", 98765);
        store->setString("language", "de_DE");
        store->setInt("language2", 1);
        // The string takes the place of the integer under the same key, so getInt must later fall
        // back to its default of -1.
        store->setString("language2", "replaced");
    }
    auto store = open();
    EXPECT_EQ(store->getInt("bestTime", 0), 98765);
    EXPECT_EQ(store->getString("language", ""), "de_DE");
    EXPECT_EQ(store->getInt("language2", -1), -1);
    EXPECT_EQ(store->getString("language2", ""), "replaced");
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SqlitePreferenceStoreTest, MakesTheMissingDataFolder) {
    file_ = folder_ / "deeper" / "quorvane" / "prefs.sqlite";
    // The temporary store is closed at the end of this statement, so the second open() below has
    // to find the 5 in the file.
    open()->setInt("x", 5);
    EXPECT_TRUE(std::filesystem::is_regular_file(file_));
    EXPECT_EQ(open()->getInt("x", 0), 5);
    EXPECT_TRUE(log_.lines.empty());
}

// Two game windows on one data folder: nothing may be cached, or one would undo the other.
TEST_F(SqlitePreferenceStoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
    auto first = open();
    auto second = open();
    // Asking before the key exists matters: a store that remembered the miss would still answer -1
    // after the first store's write.
    EXPECT_EQ(second->getInt("bestTime", -1), -1);

    first->setInt("bestTime", 100);
    EXPECT_EQ(second->getInt("bestTime", -1), 100);

    // Changes the type as well as the value, so the first store must notice that its own integer
    // is gone.
    second->setString("bestTime", "text now");
    EXPECT_EQ(first->getInt("bestTime", -1), -1);
    EXPECT_EQ(first->getString("bestTime", ""), "text now");

    first->setInt("other", 1);
    EXPECT_EQ(first->snapshot(), second->snapshot());
    EXPECT_EQ(second->snapshot().size(), 2u);
    EXPECT_TRUE(log_.lines.empty());
}

// Another process in the middle of a write: reads still see the last committed state, and a
// write waits its turn instead of failing.
TEST_F(SqlitePreferenceStoreTest, WaitsForAnotherWriterInsteadOfFailing) {
    auto store = open();
    store->setInt("bestTime", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and without a COMMIT the 2 stays
    // invisible to other connections.
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE; UPDATE preferences SET int_value = 2"
                           " WHERE key = 'bestTime'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(store->getInt("bestTime", 0), 1);

    // The commit has to come from another thread, because the setInt below blocks this one. The
    // 300 ms give that call time to run into the lock.
    std::thread finisher([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    store->setInt("level", 5);  // blocks until the other writer commits
    // The thread still uses the connection until it ends, so the join must come before the close.
    finisher.join();
    sqlite3_close(other);

    // The 2 shows that the waiting write did not undo the other writer's commit.
    EXPECT_EQ(store->getInt("bestTime", 0), 2);
    EXPECT_EQ(store->getInt("level", 0), 5);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front().second;
}

// A write that returned must be on disk even if the process dies the next instant.
TEST_F(SqlitePreferenceStoreTest, KilledProcessKeepsWhatItWrote) {
    // Forks before this process opens a store, since an SQLite connection must not be carried
    // across a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        MemoryLog childLog;
        auto store = SqlitePreferenceStore::open(file_, childLog);
        store->setInt("bestTime", 31337);
        store->setString("name", "kept");
        // SIGKILL cannot be caught, so no destructor gets to flush or close anything. The _exit
        // after it is reached only if the signal fails, and then the WIFSIGNALED check reports it.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = open();
    EXPECT_EQ(store->getInt("bestTime", 0), 31337);
    EXPECT_EQ(store->getString("name", ""), "kept");
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SqlitePreferenceStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 200;
    // Gives keys such as "child-007" and "parent-199", so the two processes never write the same
    // key and every lost write shows up as a missing entry.
    auto key = [](const char* who, int i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s-%03d", who, i);
        return std::string(text);
    };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        MemoryLog childLog;
        auto store = SqlitePreferenceStore::open(file_, childLog);
        for (int i = 0; i < kWrites; ++i) store->setInt(key("child", i), i);
        // _exit skips destructors. A normal exit from this scope would run the child's copy of
        // folder_ and delete the folder while the parent still uses it. The exit code carries the
        // child's log result, as its memory is not shared.
        _exit(childLog.lines.empty() ? 0 : 1);
    }
    {
        // Opens while the child may be opening too, so creating the new database is part of the
        // race.
        auto store = open();
        for (int i = 0; i < kWrites; ++i) store->setString(key("parent", i), std::to_string(i));
    }
    int status = 0;
    // The child must have ended before the entries are counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child process logged errors";
    EXPECT_TRUE(log_.lines.empty());

    auto store = open();
    const auto entries = store->snapshot();
    // 200 keys from each process make 400 entries.
    ASSERT_EQ(entries.size(), std::size_t(2 * kWrites));
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(store->getInt(key("child", i), -1), i);
        EXPECT_EQ(store->getString(key("parent", i), ""), std::to_string(i));
    }
}

// When the data folder cannot be made, the session still plays with working preferences.
TEST_F(SqlitePreferenceStoreTest, UnusableFolderKeepsPreferencesInMemory) {
    const auto blocker = folder_ / "not-a-folder";
    test::writeBytes(blocker, "a file where the data folder should be");
    // A path that leads through a regular file cannot be made into a folder, whatever rights the
    // user running the tests has.
    file_ = blocker / "prefs.sqlite";

    auto store = open();
    EXPECT_TRUE(store->inMemory());
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0].first, LogLevel::Error);
    EXPECT_NE(log_.lines[0].second.find(blocker.string()), std::string::npos)
        << log_.lines[0].second;

    store->setInt("bestTime", 12);
    store->setString("language", "fr_FR");
    EXPECT_EQ(store->getInt("bestTime", 0), 12);
    EXPECT_EQ(store->getString("language", ""), "fr_FR");
    EXPECT_EQ(store->snapshot().size(), 2u);
    // Still the one line from opening: working in memory adds no further errors.
    EXPECT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(test::readBytes(blocker), "a file where the data folder should be");
}

// A disk that fills up during the session: every value written stays readable for the rest of
// it, one line says the changes will not be kept, and the file keeps what reached it before.
TEST_F(SqlitePreferenceStoreTest, AFullDiskKeepsChangesInMemoryWithOneLine) {
    test::FullDisk disk;
    {
        auto store = open();
        store->setInt("plays", 3);
        store->setString("bestTime", "50");
        EXPECT_TRUE(store->keepsWrites());

        disk.fill();
        store->setString("bestTime", "95");
        EXPECT_EQ(store->getString("bestTime", ""), "95");
        EXPECT_FALSE(store->keepsWrites());
        EXPECT_TRUE(store->inMemory());
        store->setInt("plays", 4);
        EXPECT_EQ(store->getInt("plays", 0), 4);
        EXPECT_EQ(store->snapshot().size(), 2u);

        ASSERT_EQ(log_.lines.size(), 1u);
        EXPECT_EQ(log_.lines[0].first, LogLevel::Error);
        const std::string& line = log_.lines[0].second;
        EXPECT_NE(line.find(file_.string()), std::string::npos) << line;
        EXPECT_NE(line.find("disk is full"), std::string::npos) << line;
        EXPECT_NE(line.find("will not be kept"), std::string::npos) << line;
    }
    disk.fill(false);
    auto store = open();
    EXPECT_EQ(store->getString("bestTime", ""), "50");
    EXPECT_EQ(store->getInt("plays", 0), 3);
}

}  // namespace
}  // namespace qv
