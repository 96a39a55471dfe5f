// Best times on their way to the leaderboard: kept in the outbox until the service has them,
// sent again at the next sign-in, dropped when refused, clamped to the statistic's 32 bits; a
// queued one keeps the service's number on disk.
#include "gamecore/high_score_outbox.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "game/dot_and_time_controller.hpp"
#include "gamecore/game_result.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "menus/test.hpp"
#include "platform/scene.hpp"
#include "support/engine_fixture.hpp"

namespace qv::testing {
namespace {

// Each submit below passes the game's own failure callback.
constexpr ReportFailure report = &DotAndTimeController::FailureCallback;

GameResult newBest(std::int64_t seconds) {
    GameResult r;
    r.seconds = seconds;
    r.clock = std::to_string(seconds);
    r.newBest = true;
    return r;
}

// Sign-ins are recorded in the same request list, so they are filtered out. Attempts that failed
// stay in, which lets a test count repeats.
std::vector<std::int64_t> scoresSent(const TableTransport& board) {
    std::vector<std::int64_t> out;
    for (const BackendRequest& r : board.requests)
        if (r.call == BackendRequest::Call::UpdateStatistic) out.push_back(r.value);
    return out;
}

class HighScoreOutbox : public ::testing::Test {
  protected:
    void SetUp() override {
        f.open("empty", [](Scene&) {});
    }
    // The start-up of the networked services, as the boot or home screen runs it.
    void startNetworkedServices() {
        qv::Test::kickoffNetworkedServices(*f.engine) = true;
        LeaderBoardsSetup setup(*f.engine);
        setup.initializeLeaderboards();
        f.steps(1);
    }
    std::string me() const { return TableTransport::playerFor(f.device.installId); }
    EngineFixture f;
};

TEST_F(HighScoreOutbox, ABestMadeOfflineWaitsAndGoesOutAtTheNextSignIn) {
    f.board->unreachable = true;
    submitHighScore(*f.engine, newBest(75), report);
    f.steps(1);
    ASSERT_EQ(f.outbox.waiting().size(), 1u);
    EXPECT_EQ(f.outbox.waiting()[0].value, 75);
    EXPECT_EQ(f.outbox.waiting()[0].recording, f.recorder.text);
    // Logged as the failure it is.
    ASSERT_EQ(f.log.lines.size(), 2u);
    EXPECT_EQ(f.log.lines[0].first, LogLevel::Warning);
    EXPECT_EQ(f.log.lines[1].second, "connection refused");

    f.board->unreachable = false;
    startNetworkedServices();  // sign-in answered
    f.steps(1);                // the waiting best answered
    EXPECT_EQ(scoresSent(*f.board), (std::vector<std::int64_t>{75, 75}));
    EXPECT_TRUE(f.outbox.waiting().empty());
    ASSERT_NE(f.board->player(me()), nullptr);
    EXPECT_EQ(f.board->player(me())->best, 75);
    EXPECT_EQ(f.log.lines.back().second, "Successfully submitted high score");
}

TEST_F(HighScoreOutbox, ARefusedBestIsLoggedAndDropped) {
    f.board->refuse = true;
    submitHighScore(*f.engine, newBest(30), report);
    f.steps(1);
    EXPECT_TRUE(f.outbox.waiting().empty());
    EXPECT_EQ(f.log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(f.log.count(LogLevel::Error), 1u);
    f.board->refuse = false;
    startNetworkedServices();
    EXPECT_EQ(scoresSent(*f.board).size(), 1u) << "nothing is sent again";
}

TEST_F(HighScoreOutbox, ANewBestReplacesTheLowerOnesStillWaiting) {
    f.board->unreachable = true;
    submitHighScore(*f.engine, newBest(20), report);
    f.steps(1);
    submitHighScore(*f.engine, newBest(50), report);
    f.steps(1);
    ASSERT_EQ(f.outbox.waiting().size(), 1u);
    EXPECT_EQ(f.outbox.waiting()[0].value, 50);
}

TEST_F(HighScoreOutbox, AnAnswerOfTheServiceSendsWhatWaited) {
    f.board->signedIn = me();
    f.board->unreachable = true;
    submitHighScore(*f.engine, newBest(40), report);
    f.steps(1);
    f.board->unreachable = false;
    submitHighScore(*f.engine, newBest(45), report);  // replaces 40
    f.steps(2);
    EXPECT_TRUE(f.outbox.waiting().empty());
    EXPECT_EQ(f.board->player(me())->best, 45);
}

// The largest 32-bit value is 2147483647. Plain narrowing would turn one more than that into
// -2147483648, and 2^40 into 0, so a very long run would score worst.
TEST(StatisticClamp, ClockSecondsAboveThirtyTwoBitsAreClampedNeverWrapped) {
    const std::int64_t max32 = std::numeric_limits<std::int32_t>::max();
    const std::pair<std::int64_t, int> cases[] = {
        {0, 0},
        {75, 75},
        {max32, int(max32)},
        {max32 + 1, int(max32)},
        {std::int64_t(1) << 40, int(max32)},
        {std::numeric_limits<std::int64_t>::max(), int(max32)},
    };
    for (auto [seconds, expected] : cases)
        EXPECT_EQ(DotAndTimeController::clampToStatistic(seconds), expected) << seconds;
}

int outboxWrites = 0;
void countOutboxWrite() {
    ++outboxWrites;
}

// Each add and remove is followed by the after-write call, so a browser copies the file back
// to its storage before a closed tab could lose a waiting score.
TEST(SqliteScoreOutbox, KeepsScoresAcrossOpeningsAndNeverReusesAnId) {
    namespace fs = std::filesystem;
    // The counter is a namespace-scope variable that both openings add to, so it is set to zero
    // once, before the first.
    outboxWrites = 0;
    // The process id keeps test runs at the same time apart, and the removal clears what an
    // earlier run with that id may have left.
    fs::path dir = fs::temp_directory_path() / ("qv_outbox_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    MemoryLog log;
    std::int64_t first = 0;
    {
        // The enclosing block ends the life of this box, so the second opening has to read the
        // scores back from the file.
        auto box = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
        box->setAfterWrite(countOutboxWrite);
        first = box->add("High Score", 12, "quorvane-replay 1\nseed 3\n");
        box->add("High Score", 14, "r2");
        EXPECT_EQ(outboxWrites, 2);
    }
    {
        auto box = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
        box->setAfterWrite(countOutboxWrite);
        auto waiting = box->waiting();
        ASSERT_EQ(waiting.size(), 2u);
        EXPECT_EQ(waiting[0].value, 12);
        EXPECT_EQ(waiting[0].recording, "quorvane-replay 1\nseed 3\n");
        box->remove(waiting[1].id);
        // Now the table is empty. A plain SQLite row id would start from 1 again, yet the next add
        // must give an id above the highest one ever used, so that an old id never names a new
        // score.
        box->remove(first);
        EXPECT_TRUE(box->waiting().empty());
        EXPECT_GT(box->add("High Score", 1, "r3"), waiting[1].id);
        // Two adds in the first opening, then two removes and one add in this one.
        EXPECT_EQ(outboxWrites, 5);  // reading wrote nothing
    }
    EXPECT_TRUE(log.lines.empty());
    fs::remove_all(dir);
}

// An outbox of the version before tickets keeps its scores when a later game opens it: the
// table gains the ticket's column, and the scores that waited have none.
TEST(SqliteScoreOutbox, AnOutboxFromBeforeTicketsKeepsItsScores) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("qv_old_outbox_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "outbox.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " statistic TEXT NOT NULL, value INTEGER NOT NULL,"
                               " recording TEXT NOT NULL);"
                               "INSERT INTO scores (statistic, value, recording)"
                               " VALUES ('High Score', 95, 'old');"
                               "PRAGMA user_version = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    MemoryLog log;
    {
        auto box = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
        box->add("High Score", 96, "new", "T.1");
        auto waiting = box->waiting();
        ASSERT_EQ(waiting.size(), 2u);
        EXPECT_EQ(waiting[0].recording, "old");
        EXPECT_EQ(waiting[0].ticket, "");
        EXPECT_EQ(waiting[1].ticket, "T.1");
    }
    auto again = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
    EXPECT_EQ(again->waiting().size(), 2u);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    fs::remove_all(dir);
}

// A best the service queued keeps the service's number across openings, so the next start asks
// about it instead of sending it again; an outbox of the version before numbers were kept
// upgrades in place, its scores still to be sent.
TEST(SqliteScoreOutbox, AQueuedScoreKeepsItsNumberAcrossOpeningsAndOlderFilesUpgrade) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("qv_queued_outbox_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "outbox.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " statistic TEXT NOT NULL, value INTEGER NOT NULL,"
                               " recording TEXT NOT NULL, ticket TEXT NOT NULL DEFAULT '');"
                               "INSERT INTO scores (statistic, value, recording, ticket)"
                               " VALUES ('High Score', 95, 'old', 'T.0');"
                               "PRAGMA user_version = 2;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    MemoryLog log;
    {
        auto box = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
        std::vector<WaitingScore> waiting = box->waiting();
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(waiting[0].ticket, "T.0");
        EXPECT_EQ(waiting[0].submission, "");
        const std::int64_t id = box->add("High Score", 96, "new", "T.1");
        box->markQueued(id, "17");
    }
    auto again = SqliteScoreOutbox::open(dir / "outbox.sqlite", log);
    std::vector<WaitingScore> waiting = again->waiting();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].submission, "");
    EXPECT_EQ(waiting[1].submission, "17");
    EXPECT_EQ(waiting[1].ticket, "T.1");
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::testing
