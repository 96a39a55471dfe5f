// The one-time analytics rule: an event goes out once per installation, its flag first.
#include "gamecore/one_time_event.hpp"

#include <gtest/gtest.h>

#include "gamecore/preference_keys.hpp"
#include "scene_pieces.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

// The fixture is built inside the loop, so each of the eleven names starts with no flag stored and
// an empty trace.
TEST(OneTimeEvent, EachEventGoesOutOnceWithItsFlagStoredFirst) {
    for (std::string_view name :
         {prefs::newInstall, prefs::earnedBronze, prefs::earnedSilver, prefs::earnedGold,
          prefs::firstLeaderboard, prefs::firstRate, prefs::firstWebsite, prefs::firstMainShare,
          prefs::firstBronzeShare, prefs::firstSilverShare, prefs::firstGoldShare}) {
        SCOPED_TRACE(name);
        testing::EngineFixture f;
        EXPECT_TRUE(sendOneTimeEvent(*f.engine, name));
        // The second call finds the flag and returns false, and the analytics store still holds
        // one entry.
        EXPECT_FALSE(sendOneTimeEvent(*f.engine, name));
        EXPECT_EQ(f.analyticsStore.names, std::vector<std::string>{std::string(name)});
        EXPECT_EQ(f.store.getInt(name, 0), 1);
        // The preference line at index 0 and the analytics line at index 1 prove the order. A
        // wrong count stops here, before either index is read.
        ASSERT_EQ(f.lines.size(), 2u);
        EXPECT_TRUE(testing::hasField(f.lines[0], "event", testing::quoted("pref")));
        EXPECT_TRUE(testing::hasField(f.lines[1], "event", testing::quoted("analytics")));
    }
}

TEST(OneTimeEvent, AnyStoredValueButZeroMeansAlreadySent) {
    testing::EngineFixture f;
    // The sender stores 1, so a stored 2 tells a test for "not zero" from a test for "equals 1".
    f.store.setInt(prefs::firstRate, 2);
    EXPECT_FALSE(sendOneTimeEvent(*f.engine, prefs::firstRate));
    EXPECT_TRUE(f.analyticsStore.names.empty());
    // A refused call also leaves the stored value at 2 and does not put 1 in its place.
    EXPECT_EQ(f.store.getInt(prefs::firstRate, 0), 2);
}

}  // namespace
}  // namespace qv
