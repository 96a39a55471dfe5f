// The boot scene's start-up: the installer label, the one-time install event, the display
// policy, the voice half a second in, home after 9 s and the network permission.
#include "menu_test_support.hpp"
#include "menus/test.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"

namespace qv {
namespace {

// The label starts with a marker instead of the scene's empty text, so a test can tell "left
// alone" from "set to an empty installer".
void bootScene(Scene& s) {
    GameObject& label = s.createObject("PackageID");
    label.setTag("packageIDText");
    label.addText("untouched", 20).rich = false;
    GameObject& boot = s.createObject("Test");
    boot.addAudio(clips::bootVoice, true).playOnEnable = false;
    boot.addBehaviour<Test>();
}

class BootTest : public testing::MenuTest {
  protected:
    Scene& boot(std::string_view installer, bool online = false) {
        f.device.installer = installer;
        f.device.internetReachable = online;
        return f.open("boot", bootScene);
    }
    const std::string& label() { return scene().findWithTag("packageIDText")->text()->text; }
};

TEST_F(BootTest, ShowsTheInstallerOnlyForStoresOtherThanGooglePlayAndApple) {
    struct Case {
        const char* installer;
        const char* label;
    } cases[] = {
        {"com.android.vending", "untouched"},
        {"com.huawei.appmarket", "com.huawei.appmarket"},
        // A side-load reports no installer: the rule still runs and writes the empty name.
        {"", ""},
        {"AppleAppStore", "untouched"},
        {"com.Apple.testflight", "untouched"},
        // The "Apple" test is case-sensitive.
        {"com.apple.appstore", "com.apple.appstore"},
        // Only the exact Google Play name counts.
        {"com.android.vending.beta", "com.android.vending.beta"},
    };
    for (const Case& c : cases) {
        relaunch();
        boot(c.installer);
        EXPECT_EQ(label(), c.label) << '"' << c.installer << '"';
        EXPECT_EQ(qv::Test::installer(*f.engine), c.installer);
    }
}

TEST_F(BootTest, SetsTheDisplayPolicyAfterCountingTheInstall) {
    boot("com.android.vending");
    EXPECT_EQ(f.display.targetFrameRate, 60);
    EXPECT_TRUE(f.display.neverSleep);

    auto index = [&](std::string_view text) {
        for (std::size_t i = 0; i < f.lines.size(); ++i)
            if (testing::mentions(f.lines[i], text)) return int(i);
        return -1;
    };
    int flag = index("\"key\":\"newInstall\"");
    int event = index("\"event\":\"analytics\",\"name\":\"newInstall\"");
    int rate = index("target_frame_rate");
    int sleep = index("never_sleep");
    ASSERT_GE(flag, 0);
    ASSERT_GE(event, 0);
    EXPECT_LT(flag, event);
    EXPECT_LT(event, rate);
    EXPECT_LT(rate, sleep);
}

TEST_F(BootTest, CountsTheInstallOnTheFirstBootOnly) {
    boot("com.android.vending");
    relaunch();
    boot("com.android.vending");
    EXPECT_EQ(count(f.analyticsStore.names, "newInstall"), 1);
    EXPECT_EQ(f.store.getInt("newInstall", 0), 1);
}

TEST_F(BootTest, PlaysTheVoiceHalfASecondInAndGoesHomeAfterNineSeconds) {
    boot("com.android.vending");
    f.steps(28);  // frames 1-28: not yet 0.5 s
    EXPECT_EQ(count(f.audio.started, "bootVoice"), 0);
    f.steps(2);
    EXPECT_EQ(count(f.audio.started, "bootVoice"), 1);

    f.steps(539 - 30);
    EXPECT_EQ(scene().name(), "boot");
    f.steps(2);
    EXPECT_EQ(scene().name(), "home");
    EXPECT_EQ(count(f.audio.started, "bootVoice"), 1);
}

TEST_F(BootTest, LetsTheNetworkStartOnlyWhenTheInternetIsReachable) {
    boot("com.android.vending", false);
    EXPECT_FALSE(qv::Test::kickoffNetworkedServices(*f.engine));
    relaunch();
    boot("com.huawei.appmarket", true);
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(*f.engine));
}

TEST_F(BootTest, NeverTakesTheNetworkPermissionBack) {
    boot("com.android.vending", true);
    boot("com.android.vending", false);
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(*f.engine));
}

}  // namespace
}  // namespace qv
