// The rate and website buttons: their links, the order of their events, and the rate button's
// absence off Google Play.
#include "build_settings.hpp"
#include "sharing/rate.hpp"
#include "sharing_fixture.hpp"

namespace qv {
namespace {

class LinkTest : public testing::HomeTest {};

TEST_F(LinkTest, TheWebsiteCountsItsFirstUseBeforeTheClickAndOpensAfterTheDip) {
    openHome("0", "");
    std::int64_t frame = tapTag("WebsiteButton");
    std::size_t event = lineWith("\"analytics\"", "firstWebsite");
    std::size_t click = lineWith("\"sound\"", "buttonClick");
    ASSERT_NE(event, std::string::npos);
    ASSERT_NE(click, std::string::npos);
    EXPECT_LT(event, click);
    f.steps(12);
    ASSERT_EQ(f.links.opened.size(), 1u);
    EXPECT_EQ(f.links.opened[0], settings::websiteUrl);
    EXPECT_EQ(frames("link", settings::websiteUrl).front(), frame + 12);

    // Two quick taps open the page twice; the event stays sent once.
    tapTag("WebsiteButton");
    tapTag("WebsiteButton");
    f.steps(15);
    EXPECT_EQ(f.links.opened.size(), 3u);
    EXPECT_EQ(analyticsCount("firstWebsite"), 1);
}

TEST_F(LinkTest, TheRateButtonOpensTheStoreAppOnTheGameAndCountsAfterTheClick) {
    openHome("0", qv::Test::googlePlay);
    tapTag("RateButton");
    std::size_t click = lineWith("\"sound\"", "buttonClick");
    std::size_t event = lineWith("\"analytics\"", "firstRate");
    ASSERT_NE(event, std::string::npos);
    EXPECT_LT(click, event);
    f.steps(12);
    ASSERT_EQ(f.links.opened.size(), 1u);
    EXPECT_EQ(f.links.opened[0], std::string("market://details?id=") + settings::packageId);
    tapTag("RateButton");
    f.steps(12);
    EXPECT_EQ(f.links.opened.size(), 2u);
    EXPECT_EQ(analyticsCount("firstRate"), 1);
}

TEST_F(LinkTest, OffGooglePlayThereIsNoRateButton) {
    for (const char* installer : {"", "com.amazon.venezia"}) {
        SCOPED_TRACE(installer);
        openHome("0", installer);
        GameObject* rate = nullptr;
        for (const auto& o : scene().objects())
            if (o->getBehaviour<Rate>()) rate = o.get();
        ASSERT_NE(rate, nullptr);
        EXPECT_FALSE(rate->activeSelf());
        // Its place on the screen takes no tap.
        tap(*rate);
        f.steps(15);
        EXPECT_TRUE(f.links.opened.empty());
        EXPECT_EQ(analyticsCount("firstRate"), 0);
    }
}

}  // namespace
}  // namespace qv
