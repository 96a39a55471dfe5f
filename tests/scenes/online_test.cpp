// The internet's reachability is read at each scene start, so a boot without it and a home
// screen with it let the networked services start there; a script says when the network
// comes and goes, and a recording keeps it.
#include <gtest/gtest.h>

#include "menus/test.hpp"
#include "session_run.hpp"

namespace qv {
namespace {

using testing::eventLines;
using testing::text;

RunOptions bootToHome(const testing::TempDir& dir, const std::string& script,
                      const std::string& name) {
    RunOptions o;
    o.headless = true;
    o.scene = "boot";
    o.seconds = 10;  // the boot scene loads "home" after 9 s
    o.online = true;
    o.script = dir.write(name + ".txt", script);
    o.trace = dir.path / (name + ".jsonl");
    o.record = dir.path / (name + ".qvreplay");
    return o;
}

// The `online` field of each scene_loaded line, in order.
std::vector<std::string> onlineAtEachScene(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (auto& line : eventLines(trace, "scene_loaded")) {
        bool on = line.find("\"online\":true") != std::string::npos;
        bool off = line.find("\"online\":false") != std::string::npos;
        const char* online = on ? "online" : off ? "offline" : "?";
        out.push_back(*text(line, "name") + " " + online);
    }
    return out;
}

TEST(Online, ReadAtEachSceneStartSoTheHomeScreenCanStartTheServices) {
    testing::TempDir dir("online");
    // Offline at boot, online from 5 s on: the home screen finds it and lets services start.
    bool permitted = false;
    auto readPermission = [&](Engine& e) { permitted = qv::Test::kickoffNetworkedServices(e); };
    RunOptions later = bootToHome(dir, "0 online off\n5 online on\n", "later");
    testing::SessionRun a = testing::runSession(later, readPermission);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(onlineAtEachScene(a.trace),
              (std::vector<std::string>{"boot offline", "home online"}));
    EXPECT_TRUE(permitted);

    // Offline throughout (the command line's --online is overruled from the script's time).
    testing::SessionRun b =
        testing::runSession(bootToHome(dir, "0 online off\n", "never"), readPermission);
    EXPECT_EQ(onlineAtEachScene(b.trace),
              (std::vector<std::string>{"boot offline", "home offline"}));
    EXPECT_FALSE(permitted);

    // The recording keeps the network's changes: its replay reads the same at each start.
    RunOptions replay;
    replay.headless = true;
    replay.replay = *later.record;
    replay.trace = dir.path / "replayed.jsonl";
    testing::SessionRun c = testing::runSession(replay, readPermission);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.trace, a.trace);
    EXPECT_TRUE(permitted);
}

TEST(Online, ABadOnlineLineStopsTheRun) {
    testing::TempDir dir("online_bad");
    EXPECT_EQ(testing::runSession(bootToHome(dir, "1 online maybe\n", "bad")).status, 2);
}

}  // namespace
}  // namespace qv
