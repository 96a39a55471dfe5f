// Start-up of the networked services: when the platform game network starts and the device
// signs in to the leaderboard service, for the boot, the home screen and each kind of install.
#include "leaderboard/leader_boards_setup.hpp"

#include <gtest/gtest.h>

#include "menus/test.hpp"
#include "platform/scene.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/home_scene.hpp"
#include "support/engine_fixture.hpp"

namespace qv::testing {
namespace {

// Reads the step number out of one trace line, which must carry a frame field.
std::int64_t frameOf(std::string_view line) {
    auto at = line.find("\"frame\":");
    // The quoted key with its colon is 8 characters long, so at + 8 is the first digit; stoll
    // stops by itself at the first character after the number.
    return std::stoll(std::string(line.substr(at + 8)));
}

// Runs the real boot and home scenes on a made-up device, board and platform network, and reads
// the outcome from what those recorded. The game scene is registered empty, as no test here plays.
class NetworkStartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        f.engine->registerScene("home", buildHomeScene);
        f.engine->registerScene("game", [](Scene&) {});
    }
    // Installer and connection are set before the scene opens, so the boot scene finds them in
    // place from its first step.
    void boot(std::string installer, bool online) {
        f.device.installer = std::move(installer);
        f.device.internetReachable = online;
        f.open("boot", buildBootScene);
    }
    int signIns() const {
        int n = 0;
        // The board records requests of other kinds too, so a sign-in adds 1 here and another call
        // adds 0.
        for (const BackendRequest& r : f.board->requests)
            n += r.call == BackendRequest::Call::SignIn;
        return n;
    }
    EngineFixture f;
};

TEST_F(NetworkStartUp, AGooglePlayBootWithInternetStartsBoth1Point1SecondsIn) {
    boot(qv::Test::googlePlay, true);
    // At 60 steps a second, 1.1 s is 66 steps: after 65 nothing may have started yet.
    f.steps(65);
    EXPECT_EQ(f.gameNetwork.initializations, 0);
    f.steps(1);  // 1.1 s after the boot scene's set-up was made, in frame 0
    EXPECT_EQ(f.gameNetwork.initializations, 1);
    auto init = f.events("game_network");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(frameOf(init[0]), 66);
    // Matched as one run of text, so the order of the three fields counts as well as their values.
    EXPECT_NE(init[0].find("\"cloud_saving\":false,\"auto_sign_in\":true,\"auto_cloud_load\":true"),
              std::string::npos);
    EXPECT_EQ(signIns(), 1);
    // Signed in with the install's secret; its public id goes along as a name.
    EXPECT_EQ(f.board->requests[0].text, f.device.installSecret);
    EXPECT_EQ(f.board->requests[0].installId, f.device.installId);
    // The request went out in the step before; one more step lets the answer come in before the id
    // is read.
    f.steps(1);
    EXPECT_EQ(LeaderBoardsSetup::devicesBackendId(*f.engine),
              TableTransport::playerFor(f.device.installId));
    EXPECT_EQ(f.log.lines.back().second,
              "Congratulations, you made your first successful API call!");

    // Home 9 s in: the play button finds everything started.
    f.steps(9 * 60);
    ASSERT_EQ(f.engine->scene()->name(), "home");
    EXPECT_EQ(f.gameNetwork.initializations, 1);
    EXPECT_EQ(signIns(), 1);
}

TEST_F(NetworkStartUp, ABootWithoutInternetStartsAtTheFirstHomeScreenThatHasIt) {
    boot(qv::Test::googlePlay, false);
    // 300 steps are far past step 66, where a boot with internet starts the services, so the flag
    // still being false shows that this boot passed the start by.
    f.steps(5 * 60);
    EXPECT_FALSE(qv::Test::kickoffNetworkedServices(*f.engine));
    f.engine->input().online(true);  // the script's "online on"
    f.steps(5 * 60);
    ASSERT_EQ(f.engine->scene()->name(), "home");
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(*f.engine));
    EXPECT_EQ(f.gameNetwork.initializations, 1);
    EXPECT_EQ(signIns(), 1);
    // Home again: nothing starts twice.
    f.engine->loadScene("home");
    f.steps(2);
    EXPECT_EQ(f.gameNetwork.initializations, 1);
    EXPECT_EQ(signIns(), 1);
}

TEST_F(NetworkStartUp, AHuaweiInstallSignsInButHasNoPlatformNetwork) {
    boot("com.huawei.appmarket", true);
    f.steps(70);
    // The flag says that the start was made, not which services it reached: here it is true with
    // the platform network left alone.
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(*f.engine));
    EXPECT_EQ(f.gameNetwork.initializations, 0);
    EXPECT_EQ(signIns(), 1);
}

TEST_F(NetworkStartUp, NoInternetAnywhereStartsNothingAndReportsNothing) {
    boot("", false);
    // Ten seconds cover both chances to start, the boot and the home screen after it.
    f.steps(10 * 60);
    EXPECT_EQ(f.engine->scene()->name(), "home");
    EXPECT_EQ(f.gameNetwork.initializations, 0);
    EXPECT_EQ(signIns(), 0);
    // Both the success line and the failure line of a sign-in hold "API call", so finding it
    // nowhere rules out either outcome.
    for (const auto& [level, text] : f.log.lines)
        EXPECT_EQ(text.find("API call"), std::string::npos) << text;
}

TEST_F(NetworkStartUp, TheLeaderboardInsideTheGameSignsInWithoutInternet) {
    f.board->inside = true;
    boot("", false);
    f.steps(67);
    // The flag and the platform network stay off while the sign-in goes out, so this kind of board
    // must not be made to wait for them.
    EXPECT_FALSE(qv::Test::kickoffNetworkedServices(*f.engine));
    EXPECT_EQ(f.gameNetwork.initializations, 0);
    EXPECT_EQ(signIns(), 1);
    EXPECT_TRUE(LeaderBoardsSetup::devicesBackendId(*f.engine).has_value());
}

TEST_F(NetworkStartUp, ASecondSuccessfulSignInKeepsTheSecondId) {
    LeaderBoardsSetup::OnLoginSuccess(*f.engine, "first");
    LeaderBoardsSetup::OnLoginSuccess(*f.engine, "second");
    EXPECT_EQ(LeaderBoardsSetup::devicesBackendId(*f.engine), "second");
}

TEST_F(NetworkStartUp, AFailedSignInIsLoggedInThreeLinesAndKeepsThePreviousId) {
    LeaderBoardsSetup::OnLoginSuccess(*f.engine, "kept");
    // The successful sign-in above writes to the log as well; clearing it makes the indexes below
    // count the failure's lines alone.
    f.log.lines.clear();
    LeaderBoardsSetup::OnLoginFailure(*f.engine, {BackendService::Error::Kind::Unreachable,
                                                  "HTTP 503 from POST /v1/sign-in: busy"});
    ASSERT_EQ(f.log.lines.size(), 3u);
    EXPECT_EQ(f.log.lines[0].first, LogLevel::Warning);
    EXPECT_EQ(f.log.lines[0].second, "Something went wrong with your first API call.  :(");
    EXPECT_EQ(f.log.lines[1].first, LogLevel::Error);
    EXPECT_EQ(f.log.lines[1].second, "Here's some debug information:");
    EXPECT_EQ(f.log.lines[2].second, "HTTP 503 from POST /v1/sign-in: busy");
    // A failure must leave the stored id in place, or the device would lose its row after one bad
    // answer.
    EXPECT_EQ(LeaderBoardsSetup::devicesBackendId(*f.engine), "kept");
}

}  // namespace
}  // namespace qv::testing
