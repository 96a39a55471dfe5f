// The game's own leaderboard plays each best again in the game's process (on a thread, on an
// engine of its own) before it counts, and the score it takes is the game's own result.
#include <gtest/gtest.h>

#include "app/embedded_leaderboard.hpp"
#include "app/session.hpp"
#include "platform/scene.hpp"
#include "ranking/rules.hpp"
#include "ranking/sqlite_store.hpp"
#include "session_run.hpp"

namespace qv {
namespace {

// One run of the game from `dataDir`; `toHome` plays until the home screen after a game.
std::vector<GameResult> run(const std::filesystem::path& dataDir, bool toHome) {
    RunOptions o;
    o.headless = true;
    // From the boot scene, which signs the install in to the leaderboard.
    o.seed = 11;
    o.autoplay = toHome;
    o.online = false;
    o.dataDir = dataDir;
    o.seconds = toHome ? 900 : 2;
    auto created = Session::create(o, {}, false);
    auto& session = *std::get<std::unique_ptr<Session>>(created);
    bool over = false;
    while (session.step()) {
        over = over || !session.gameResults().empty();
        // The best's request is answered in the step after the game over, well before home.
        if (toHome && over && session.engine().scene()->name() == "home") break;
    }
    session.finish();
    return session.gameResults();
}

struct Stored {
    std::string status, reason;
    std::optional<std::int64_t> best;
};

// The one submission in the leaderboard's file, and the player's best there.
Stored stored(const std::filesystem::path& dataDir, const std::string& deviceId) {
    std::string error;
    auto store = ranking::SqliteStore::open(dataDir / "leaderboard.sqlite", error);
    EXPECT_TRUE(store) << error;
    if (!store) return {};
    std::string player = store->localPlayer(deviceId).playerId;
    auto s = store->submission("1");
    return {s ? s->status : "none", s ? s->reason : "", store->best("High Score", player)};
}

std::string deviceIdOf(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / "device-id");
    std::string id;
    std::getline(in, id);
    return id;
}

class OwnLeaderboard : public ::testing::Test {
  protected:
    void TearDown() override { setOwnLeaderboardVerifies(false); }
    testing::TempDir dir{"own_leaderboard"};
};

TEST_F(OwnLeaderboard, ABestIsPlayedAgainInTheGameAndCountsAtItsOwnResult) {
    setOwnLeaderboardVerifies(true);
    std::vector<GameResult> results = run(dir.path / "data", true);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].newBest);
    Stored s = stored(dir.path / "data", deviceIdOf(dir.path / "data"));
    EXPECT_EQ(s.status, "accepted") << s.reason;
    EXPECT_EQ(s.best, results[0].seconds);
}

TEST_F(OwnLeaderboard, ABestLeftQueuedIsVerifiedByTheNextRunThatVerifies) {
    // A program that embeds the game without turning verification on leaves it queued.
    std::vector<GameResult> results = run(dir.path / "data", true);
    ASSERT_EQ(results.size(), 1u);
    const std::string device = deviceIdOf(dir.path / "data");
    EXPECT_EQ(stored(dir.path / "data", device).status, "queued");
    setOwnLeaderboardVerifies(true);
    run(dir.path / "data", false);
    Stored s = stored(dir.path / "data", device);
    EXPECT_EQ(s.status, "accepted") << s.reason;
    EXPECT_EQ(s.best, results[0].seconds);
}

}  // namespace
}  // namespace qv
