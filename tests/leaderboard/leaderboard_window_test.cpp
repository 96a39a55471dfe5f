// The leaderboard screen in a real window under Xvfb, against the real service holding twelve
// verified bests: the picture is kept under the build folder for a person to look at.
#include <fstream>

#include "online_rig.hpp"

namespace qv::online {
namespace {

// Ranks twelve installs through headless games, names them over HTTP, then lets a separate game
// process draw the board. The session trace proves that the twelve entries arrived, while the
// picture itself is checked only for existence and size.
TEST(LeaderboardWindow, ShowsTwelveRowsAndKeepsAPicture) {
    OnlineRig rig("window");
    for (int n = 1; n <= 12; ++n) ASSERT_FALSE(rig.playOneGame(n, true).empty());
    ASSERT_TRUE(rig.waitForBoard(12));
    const char* names[] = {"Ann",  "Bo",   "Chidi", "Dana", "Émile", "Fatima",
                           "Goro", "Hana", "Ivo",   "Jun",  "Kofi",  "Lea"};
    // Installs count from 1 and the array from 0, so install 5 gets names[4], which starts with a
    // non-ASCII letter and so puts an accented glyph in the picture.
    for (int n = 1; n <= 12; ++n) ASSERT_TRUE(rig.name(n, names[n - 1]));

    fs::path shots = QV_PICTURE_DIR;
    // Emptied first, so a picture left by an earlier run cannot satisfy the existence check below.
    fs::remove_all(shots);
    fs::create_directories(shots);
    // The home screen's leaderboard button on a 1280x720 window (100 pixels a unit).
    std::ofstream(rig.dir() / "window-script.txt") << "10 tap 875 135\n";
    fs::path trace = rig.dir() / "window.jsonl";
    // xvfb-run passes on the game's exit status, so the wait below sees how the game itself ended;
    // the log is printed when it is not 0.
    test::ChildProcess window({"/usr/bin/xvfb-run",
                               "-a",
                               "-s",
                               "-screen 0 1280x720x24",
                               QV_GAME_BINARY,
                               "--screen",
                               "1280x720",
                               "--data-dir",
                               rig.install(1).string(),
                               "--online",
                               "--backend",
                               rig.url(),
                               "--mute",
                               "--script",
                               (rig.dir() / "window-script.txt").string(),
                               "--seconds",
                               "13",
                               "--screenshots",
                               shots.string(),
                               "--screenshot-after",
                               "2",
                               "--trace",
                               trace.string()},
                              rig.dir() / "window.log");
    ASSERT_EQ(window.wait(), 0) << test::readFile(rig.dir() / "window.log");

    fs::path picture = shots / "leaderboard.png";
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::file_size(picture), 10000u);
    bool twelve = false;
    std::ifstream in(trace);
    // Both fragments must stand on the same trace line; one such answer during the session is
    // enough.
    for (std::string line; std::getline(in, line);)
        twelve |= line.find("\"event\":\"backend_answer\",\"call\":\"get_leaderboard\"") !=
                      std::string::npos &&
                  line.find("\"entries\":12") != std::string::npos;
    EXPECT_TRUE(twelve);
}

}  // namespace
}  // namespace qv::online
