// Damaged or foreign files beside the game: never fatal, never lost.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/services/file_quarantine.hpp"
#include "platform/services/log.hpp"
#include "platform/services/sqlite_preference_store.hpp"
#include "temp_folder.hpp"

namespace qv {
namespace {

// Runs the statements on a connection of its own and closes it again, so the file is complete when
// a store opens it. A failed ASSERT returns from this function only; the calling test carries on.
void runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free, because the text belongs to SQLite. The result is checked last
    // so that a failure does not skip the free and the close.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << message;
}

// A real database whose second page (the table's root) is overwritten: the header is fine,
// so only the integrity check can tell.
void makeDamagedPages(const std::filesystem::path& file) {
    // The page size must be set before the first table is created to take effect. 300 rows of 100
    // characters give about 30,000 bytes, well above the three pages of 12,288 bytes that the size
    // check asks for.
    runSql(file,
           "PRAGMA page_size = 4096; CREATE TABLE t (x TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
           " INSERT INTO t SELECT printf('%0100d', i) FROM n;");
    std::string bytes = test::readBytes(file);
    ASSERT_GT(bytes.size(), 3u * 4096);
    // Bytes 4096 to 8191 are exactly page 2; page 1 with the file header stays as it was.
    for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = char(0x5a);
    test::writeBytes(file, bytes);
}

// One way to spoil a file: make receives the path and must leave the bad file there, while name
// becomes part of the test's name.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};
// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// Lists the main files that were moved aside. Their -wal, -shm and -journal companions are left
// out, so the size of the result is the number of quarantined databases.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class DamagedPreferenceFile : public ::testing::TestWithParam<DamageCase> {
  protected:
    test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "prefs.sqlite";
    MemoryLog log_;
};

TEST_P(DamagedPreferenceFile, IsMovedAsideWithOneErrorAndAFreshStoreTakesItsPlace) {
    GetParam().make(file_);
    // Read before the store opens, as afterwards a fresh database stands at this path.
    const std::string badBytes = test::readBytes(file_);

    {
        auto store = SqlitePreferenceStore::open(file_, log_);
        EXPECT_FALSE(store->inMemory());
        // Getting the default back shows that nothing was taken over from the bad file.
        EXPECT_EQ(store->getInt("bestTime", 5), 5);
        EXPECT_TRUE(store->snapshot().empty());
        store->setInt("bestTime", 77);
    }

    const auto moved = movedAside(folder_.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(test::readBytes(moved[0]) == badBytes) << "the moved file is not the bad one";

    ASSERT_EQ(log_.lines.size(), 1u);
    const auto& [level, line] = log_.lines[0];
    EXPECT_EQ(level, LogLevel::Error);
    // The closing quote matters: the moved file's path begins with the same text, but there
    // ".corrupt-" follows instead of a quote. Only the original path can match here.
    EXPECT_NE(line.find(file_.string() + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;

    // The new file is a good one: it opens without complaint and kept the write.
    auto reopened = SqlitePreferenceStore::open(file_, log_);
    EXPECT_EQ(reopened->getInt("bestTime", 0), 77);
    EXPECT_EQ(log_.lines.size(), 1u);
}

// Each case reaches a different depth. Garbage is 11,000 bytes without a database header, and
// ShortGarbage is smaller than the 100-byte header itself. WrongColumns is a sound database whose
// table does not fit, and DamagedPages has a good header over a broken page. The last lambda
// supplies the test name suffix, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPreferenceFile,
    ::testing::Values(DamageCase{"Garbage",
                                 [](const auto& file) {
                                     std::string bytes;
                                     for (int i = 0; i < 500; ++i)
                                         bytes += "not a database at all ";
                                     test::writeBytes(file, bytes);
                                 }},
                      DamageCase{"ShortGarbage",
                                 [](const auto& file) { test::writeBytes(file, "hello"); }},
                      DamageCase{"WrongColumns",
                                 [](const auto& file) {
                                     runSql(file,
                                            "CREATE TABLE preferences (name TEXT, value BLOB);"
                                            "INSERT INTO preferences VALUES ('a', x'00');");
                                 }},
                      DamageCase{"DamagedPages", makeDamagedPages}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedPreferenceFileCompanions, MoveAlongWithTheFile) {
    test::TempFolder folder;
    const auto file = folder / "prefs.sqlite";
    test::writeBytes(file, std::string(3000, 'g'));
    test::writeBytes(folder / "prefs.sqlite-journal", "old journal");
    test::writeBytes(folder / "prefs.sqlite-wal", "old wal");
    MemoryLog log;
    // The temporary store is closed at the end of the statement, before the folder is examined.
    SqlitePreferenceStore::open(file, log)->setInt("fresh", 1);

    const auto moved = movedAside(folder.path());
    ASSERT_EQ(moved.size(), 1u);
    // The suffix goes after the complete new name, which is how SQLite pairs a journal or WAL with
    // its database.
    EXPECT_EQ(test::readBytes(moved[0].string() + "-journal"), "old journal");
    EXPECT_EQ(test::readBytes(moved[0].string() + "-wal"), "old wal");
    // A journal left under the old name would lie beside the fresh database, where SQLite looks
    // for one to roll back.
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.sqlite-journal"));
    EXPECT_EQ(log.lines.size(), 1u);
}

// A file from a later game version is somebody's progress, not damage: it stays untouched.
TEST(LaterVersionFile, WithOtherColumnsIsLeftAloneAndTheSessionRunsInMemory) {
    test::TempFolder folder;
    const auto file = folder / "prefs.sqlite";
    // This table fits no better than the one in WrongColumns, which is moved aside. The difference
    // is user_version, 9 here and SQLite's default of 0 there.
    runSql(file, "CREATE TABLE preferences (key TEXT, blob BLOB); PRAGMA user_version = 9;");
    const std::string before = test::readBytes(file);
    MemoryLog log;

    auto store = SqlitePreferenceStore::open(file, log);
    EXPECT_TRUE(store->inMemory());
    // Writes must work for the session even though the file may not receive them.
    store->setInt("bestTime", 3);
    EXPECT_EQ(store->getInt("bestTime", 0), 3);

    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("later version"), std::string::npos);
    EXPECT_TRUE(test::readBytes(file) == before) << "the later version's file was changed";
    EXPECT_TRUE(movedAside(folder.path()).empty());
}

TEST(LaterVersionFile, WithTheSameColumnsIsUsed) {
    test::TempFolder folder;
    const auto file = folder / "prefs.sqlite";
    // The version is higher but the columns are those the store uses, so the file is opened in
    // place and its 42 is read.
    runSql(file,
           "CREATE TABLE preferences (key TEXT NOT NULL PRIMARY KEY, int_value INTEGER,"
           " text_value TEXT) WITHOUT ROWID;"
           "INSERT INTO preferences VALUES ('bestTime', 42, NULL); PRAGMA user_version = 2;");
    MemoryLog log;
    auto store = SqlitePreferenceStore::open(file, log);
    EXPECT_FALSE(store->inMemory());
    EXPECT_EQ(store->getInt("bestTime", 0), 42);
    // One line says so, as for every file the game did not write itself.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("later version"), std::string::npos);
}

// A file this process may only read (in a folder that can only be read): the stored values are
// there to play on and writes last for the session; the caller's one line says so.
TEST(ReadOnlyFile, IsCopiedIntoMemoryWithItsValues) {
    test::TempFolder folder;
    const auto file = folder / "prefs.sqlite";
    {
        MemoryLog setup;
        auto store = SqlitePreferenceStore::open(file, setup);
        store->setInt("plays", 7);
        store->setString("bestTime", "95");
        store->setInt("earnedGold", 1);
    }
    // Taken after the writing store has closed, so it holds the file's final state.
    const std::string before = test::readBytes(file);
    MemoryLog log;
    // The file keeps its normal permissions in this test, so the byte comparison at the end is
    // what shows that the later write of 8 stayed in memory.
    auto store = SqlitePreferenceStore::openCopy(file, log);
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->getInt("plays", 0), 7);
    EXPECT_EQ(store->getString("bestTime", ""), "95");
    EXPECT_EQ(store->getInt("earnedGold", 0), 1);
    store->setInt("plays", 8);
    EXPECT_EQ(store->getInt("plays", 0), 8);
    EXPECT_TRUE(log.lines.empty());
    // Closes the copy first, so the comparison also covers whatever closing might write.
    store.reset();
    EXPECT_TRUE(test::readBytes(file) == before) << "the file was changed";
}

// What a game leaves in its folder besides prefs.sqlite, which a player who may only read the
// folder finds there.
struct LeftBeside {
    const char* name;
    bool log;    // the write-ahead log, which holds every write since the last checkpoint
    bool index;  // the log's index (-shm)
};
void PrintTo(const LeftBeside& c, std::ostream* out) {
    *out << c.name;
}

// Runs `check` in a child process that may only read `folder`, as a player opening a data
// folder of someone else's: as root, for whom every permission check passes, the child is the
// user nobody; otherwise the folder is made read-only while the child runs (or, without
// `canLookIn`, closed to everyone but root). True when the child says `check` held.
bool holdsForAReader(const std::filesystem::path& folder, const std::function<bool()>& check,
                     bool canLookIn = true) {
    namespace fs = std::filesystem;
    const bool root = geteuid() == 0;
    fs::permissions(folder, fs::perms(root ? (canLookIn ? 0755 : 0700) : (canLookIn ? 0555 : 0)));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(folder, fs::perms(0755));
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FolderOfSomeoneElse : public ::testing::TestWithParam<LeftBeside> {};

// The stored values are read wherever the game left them, never the older state of the file
// alone; nothing is written there.
TEST_P(FolderOfSomeoneElse, GivesTheValuesTheGameLeft) {
    namespace fs = std::filesystem;
    const LeftBeside& left = GetParam();
    test::TempFolder played, shared;
    const auto name = std::string("prefs.sqlite");
    {
        MemoryLog setup;
        auto writer = SqlitePreferenceStore::open(played / name, setup);
        writer->setInt("plays", 7);
        writer->setString("bestTime", "95");
        // Taken while the game still has the file open, as a killed game leaves it; the values
        // are in the log then, not in the file.
        if (left.log) {
            for (std::string part : {"", "-wal", "-shm"})
                if (part != "-shm" || left.index)
                    fs::copy_file(played / (name + part), shared / (name + part));
        }
    }
    if (!left.log) fs::copy_file(played / name, shared / name);
    ASSERT_EQ(fs::exists(shared / (name + "-wal")), left.log);
    ASSERT_EQ(fs::exists(shared / (name + "-shm")), left.index);
    for (const auto& entry : fs::directory_iterator(shared.path()))
        fs::permissions(entry.path(), fs::perms(0644));
    const std::string before = test::readBytes(shared / name);

    const bool read = holdsForAReader(shared.path(), [&] {
        MemoryLog log;
        auto store = SqlitePreferenceStore::openCopy(shared / name, log);
        const bool same =
            store->getInt("plays", 0) == 7 && store->getString("bestTime", "") == "95";
        if (!same || !log.lines.empty())
            std::fprintf(stderr, "read plays %d, best \"%s\"; %zu log lines%s%s\n",
                         store->getInt("plays", 0), store->getString("bestTime", "").c_str(),
                         log.lines.size(), log.lines.empty() ? "" : ": ",
                         log.lines.empty() ? "" : log.lines[0].second.c_str());
        return same && log.lines.empty();
    });
    EXPECT_TRUE(read) << "the stored plays and best time were not read (see above)";
    EXPECT_TRUE(test::readBytes(shared / name) == before) << "the file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    ReadOnly, FolderOfSomeoneElse,
    ::testing::Values(LeftBeside{"TheFileAlone", false, false},
                      LeftBeside{"ALogAndItsIndex", true, true},
                      // A copy of the folder or a backup that leaves out the index, which
                      // SQLite remakes on the next open where it may write.
                      LeftBeside{"ALogWithoutItsIndex", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder this player may not even look into gives nothing to read, and one line says so.
TEST(FolderOfSomeoneElse, ThatCannotBeLookedIntoSaysSo) {
    test::TempFolder shared;
    {
        MemoryLog setup;
        SqlitePreferenceStore::open(shared / "prefs.sqlite", setup)->setString("bestTime", "95");
    }
    EXPECT_TRUE(holdsForAReader(
        shared.path(),
        [&] {
            MemoryLog log;
            auto store = SqlitePreferenceStore::openCopy(shared / "prefs.sqlite", log);
            return log.count(LogLevel::Error) == 1 && log.lines.size() == 1 &&
                   log.lines[0].second.find("cannot read") != std::string::npos &&
                   store->getString("bestTime", "0") == "0";
        },
        false));
}

TEST(MoveFileAside, NamesByUtcTimeAndCountsUpWhenTheNameIsTaken) {
    test::TempFolder folder;
    const auto file = folder / "prefs.sqlite";
    constexpr std::int64_t kTime = 1797993000;  // 2026-12-23T02:30:00Z
    std::string error;

    std::vector<std::filesystem::path> names;
    // Every round uses the same kTime, which forces a name clash: the first file gets the plain
    // name, the next ones -2 and -3. Reading the files back shows that no earlier one was
    // overwritten.
    for (const char* bytes : {"first", "second", "third"}) {
        test::writeBytes(file, bytes);
        const auto moved = moveFileAside(file, kTime, error);
        ASSERT_TRUE(moved) << error;
        names.push_back(*moved);
    }
    EXPECT_EQ(names[0], folder / "prefs.sqlite.corrupt-20261223T023000");
    EXPECT_EQ(names[1], folder / "prefs.sqlite.corrupt-20261223T023000-2");
    EXPECT_EQ(names[2], folder / "prefs.sqlite.corrupt-20261223T023000-3");
    EXPECT_EQ(test::readBytes(names[0]), "first");
    EXPECT_EQ(test::readBytes(names[2]), "third");
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace qv
