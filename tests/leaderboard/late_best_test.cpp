// A best made hours into one long session reaches the real service with the recording of its
// own game alone: its size follows that game, not the session, and the service plays it again
// from the state the session was in at that game's start, to the same clock.
#include <fstream>
#include <string>

#include "online_rig.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/services/sqlite_preference_store.hpp"
#include "support/trace_reader.hpp"

namespace qv::online {
namespace {

// Past six hours of steps: longer than the service plays any one recording.
constexpr double lateSeconds = 6.25 * 3600;

TEST(OnlineLeaderboard, ABestMadeAfterSixHoursOfOneSessionIsVerifiedFromItsOwnGame) {
    OnlineRig rig("late_best");
    const fs::path data = rig.install(1);
    fs::create_directories(data);
    {
        // A best no autopilot game beats: the session plays game after game and submits none.
        MemoryLog log;
        SqlitePreferenceStore::open(data / kPrefsFileName, log)->setString("bestTime", "1000000");
    }
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = data;
    o.online = true;
    o.backendUrl = rig.url();
    o.seconds = 2 * lateSeconds;
    o.trace = data / "run.jsonl";
    auto created = Session::create(o, {}, false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Session>>(created));
    Session& s = *std::get<std::unique_ptr<Session>>(created);
    // Hours in, between two games, the stored best goes back to "0": the next game is a best.
    bool lowered = false, played = false;
    while (s.step()) {
        bool home = s.engine().scene()->name() == "home";
        if (!lowered && home && s.engine().time() > lateSeconds) {
            s.engine().services().prefs->setString("bestTime", "0");
            lowered = true;
        } else if (lowered && !home) {
            played = true;
        } else if (played && home) {
            break;
        }
    }
    s.finish();
    ASSERT_TRUE(played);

    std::vector<std::string> trace = testing::readLines(*o.trace);
    std::vector<std::string> sent;
    for (const std::string& l : testing::eventLines(trace, "backend"))
        if (l.find(R"("call":"update_statistic")") != std::string::npos) sent.push_back(l);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_GT(testing::number(sent[0], "t").value_or(0), lateSeconds);
    const double bytes = testing::number(sent[0], "recording_bytes").value_or(0);
    const auto sessionBytes = double(fs::file_size(data / "replays" / "last.qvreplay"));
    EXPECT_GT(bytes, 0);
    EXPECT_LT(bytes, 64 * 1024);
    EXPECT_LT(bytes * 20, sessionBytes) << "the session's recording is " << sessionBytes;

    // The service played the game again and ranks it at its clock.
    const std::string clock =
        std::to_string(std::int64_t(testing::number(sent[0], "value").value()));
    ASSERT_TRUE(rig.waitForBoard(1));
    std::vector<ServiceRow> rows = rig.board();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::to_string(rows[0].value), clock);
    std::vector<std::string> overs = testing::eventLines(trace, "game_over");
    ASSERT_FALSE(overs.empty());
    EXPECT_EQ(testing::text(overs.back(), "clock"), clock);
}

}  // namespace
}  // namespace qv::online
