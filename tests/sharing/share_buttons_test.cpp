// The share button and the three medal buttons of the home screen: the overlay, the capture,
// the sheet's answer and the one-time events.
#include <string>

#include "platform/transform.hpp"
#include "sharing/share.hpp"
#include "sharing_fixture.hpp"

namespace qv {
namespace {

// Drives the home screen's four share buttons through whole shares and checks what each leaves
// behind. A tap leads to the overlay, then to a capture of the screen, then to an open sheet; the
// sheet's answer comes back through the engine's input, takes the overlay off and may count a
// one-time event. The button table ties each tag to its own overlay and event, so the same steps
// can run for any of them. The last test skips the tap and looks only at the overlay's size.
struct Button {
    const char* tag;
    const char* overlayImage;
    const char* overlayText;
    const char* event;
};
constexpr Button kShare{"ShareButton", "shareOverlayImage", "mainShareOverlayText",
                        "firstMainShare"};
constexpr Button kButtons[] = {
    kShare,
    {"Bronze", "bronzeOverlayImage", "bronzeOverlayText", "firstBronzeShare"},
    {"Silver", "silverOverlayImage", "silverOverlayText", "firstSilverShare"},
    {"Gold", "goldOverlayImage", "goldOverlayText", "firstGoldShare"},
};

class ShareTest : public testing::HomeTest {
  protected:
    // Taps the button and runs until its sheet is open: 0.2 s to the overlay, then the capture
    // at the end of that frame.
    void shareFrom(const Button& b) {
        tapTag(b.tag);
        // 0.2 s is 12 frames at 60 a second; the extra one lets the capture finish and the sheet
        // open.
        f.steps(13);
    }
    // The answer is queued as input, so it takes effect only once a frame has run. The tests use
    // "shared", "not_shared" and "unknown".
    void answer(const char* result) {
        f.engine->input().shareAnswer(result);
        f.steps(1);
    }
    int captures() const { return int(f.events("capture").size()); }
};

TEST_F(ShareTest, SharingTwiceCountsTheFirstShareOnlyAndHidesTheOverlayEachTime) {
    openHome();
    shareFrom(kShare);
    ASSERT_TRUE(f.share.open());
    EXPECT_TRUE(overlayShown(kShare.overlayImage, kShare.overlayText));
    EXPECT_EQ(f.capture.files.back(),
              (f.device.cacheFolder / std::string(ShareButton::fileName)).string());
    answer("shared");
    EXPECT_EQ(analyticsCount("firstMainShare"), 1);
    EXPECT_TRUE(overlayHidden(kShare.overlayImage, kShare.overlayText));

    shareFrom(kShare);
    EXPECT_TRUE(overlayShown(kShare.overlayImage, kShare.overlayText));
    // This answer would count on a first share, so a total still at 1 shows that the event is sent
    // once, not that the answer was ignored.
    answer("unknown");
    EXPECT_EQ(analyticsCount("firstMainShare"), 1);
    EXPECT_TRUE(overlayHidden(kShare.overlayImage, kShare.overlayText));
    EXPECT_EQ(captures(), 2);
}

TEST_F(ShareTest, ACancelledShareCountsNothingAndTheNextOneCounts) {
    openHome();
    shareFrom(kShare);
    answer("not_shared");
    EXPECT_EQ(analyticsCount("firstMainShare"), 0);
    EXPECT_TRUE(overlayHidden(kShare.overlayImage, kShare.overlayText));
    // The cancelled share must not use up the one-time event, so this second attempt is still the
    // first to count.
    shareFrom(kShare);
    answer("unknown");  // indeterminate counts as shared
    EXPECT_EQ(analyticsCount("firstMainShare"), 1);
}

TEST_F(ShareTest, EachButtonCountsItsOwnFirstShare) {
    // A best time of 200 shows all three medals; 150 would leave gold hidden.
    openHome("200");
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.tag);
        shareFrom(b);
        ASSERT_TRUE(f.share.open());
        EXPECT_TRUE(overlayShown(b.overlayImage, b.overlayText));
        answer("shared");
        EXPECT_TRUE(overlayHidden(b.overlayImage, b.overlayText));
    }
    // Checked after all four shares, so a button that also counted another's event would show up
    // as a 2.
    for (const Button& b : kButtons) EXPECT_EQ(analyticsCount(b.event), 1) << b.event;
}

TEST_F(ShareTest, AHiddenMedalsButtonDoesNothingAtAll) {
    openHome("150");  // bronze and silver, no gold
    GameObject& gold = byTag("Gold");
    ASSERT_FALSE(gold.sprite()->enabled());
    // A tap that registers moves the button, so an unchanged height shows that this one was not
    // taken.
    float y = gold.transform().position().y;
    tapTag("Gold");
    EXPECT_EQ(gold.transform().position().y, y);
    // Longer than the 13 frames a share needs, so a late overlay, click or capture would be seen.
    f.steps(20);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(captures(), 0);
    EXPECT_FALSE(f.share.open());
    EXPECT_TRUE(overlayHidden("goldOverlayImage", "goldOverlayText"));
}

TEST_F(ShareTest, ATapWhileASheetIsOpenDoesNothing) {
    openHome();
    shareFrom(kShare);
    ASSERT_TRUE(f.share.open());
    // The share that opened the sheet has already clicked, so the later count is compared with
    // this and not with zero.
    int clicksBefore = clicks();
    tapTag("ShareButton");
    tapTag("Bronze");
    f.steps(20);
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(captures(), 1);
    // A second tap before the first share's picture is taken does nothing either, on the
    // same button or another one of the four.
    answer("shared");
    // Three taps with no wait between them: the first starts a share and the other two must be
    // dropped. With the earlier capture that makes 2 in all, and silver's overlay stays off.
    tapTag("ShareButton");
    tapTag("ShareButton");
    tapTag("Silver");
    f.steps(20);
    EXPECT_EQ(captures(), 2);
    EXPECT_TRUE(overlayShown(kShare.overlayImage, kShare.overlayText));
    EXPECT_TRUE(overlayHidden("silverOverlayImage", "silverOverlayText"));
}

TEST_F(ShareTest, AFailedCaptureTakesTheOverlayOffAndOpensNoSheet) {
    openHome();
    // Set after openHome, which turns captures back on.
    f.capture.succeed = false;
    shareFrom(kShare);
    EXPECT_FALSE(f.share.open());
    EXPECT_TRUE(overlayHidden(kShare.overlayImage, kShare.overlayText));
    // The button works again.
    f.capture.succeed = true;
    // A share that ended without a sheet must also release the buttons, or this tap would be
    // ignored like one made during a share.
    shareFrom(kShare);
    EXPECT_TRUE(f.share.open());
}

TEST(ShareOverlay, SpansTheScreensWidth) {
    struct Case {
        int width, height;
        float scaleX;
    } cases[] = {
        {1920, 1080, 12.8f},  // 16:9
        {2000, 900, 16.0f},   // 20:9: 20 / 9 / (16 / 9) x 12.8
        {1024, 768, 9.6f},    // 4:3
    };
    // The width follows the screen's ratio: 1024 / 768 is 0.75 of 16:9, and 0.75 x 12.8 = 9.6. The
    // height stays 7.2 throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // The screen size is given when the engine is built, so each case needs a fixture of its
        // own.
        qv::testing::EngineFixture f({{c.width, c.height}, 60, 1});
        qv::Test::installer(*f.engine).clear();
        f.capture.succeed = true;
        f.open("home", buildHomeScene);
        GameObject& button = *f.engine->scene()->findWithTag("ShareButton");
        // Called directly and with no frame run before the scale is read, so the overlay must be
        // sized within the call itself.
        button.getBehaviour<Share>()->LoadGameImageAndShare();
        Vec3 s = f.engine->scene()->findWithTag("shareOverlayImage")->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, c.scaleX);
        EXPECT_FLOAT_EQ(s.y, 7.2f);
    }
}

}  // namespace
}  // namespace qv
