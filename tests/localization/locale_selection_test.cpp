// The locale chosen at each launch from the interface language, and the reminders queued at
// the first launch only.
#include "gamecore/preference_keys.hpp"
#include "localization_fixture.hpp"
#include "platform/services/device_facts.hpp"

namespace qv {
namespace {

using testing::LocalizationTest;

TEST(LocaleIndex, EachOfferedCodeHasItsOwnEntryAndEverythingElseIsEnglish) {
    std::vector<Locale> list = availableLocales();
    ASSERT_EQ(list.size(), 24u);
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(localeIndexForSystemCode(list[i].code), int(i)) << list[i].code;
    EXPECT_EQ(localeIndexForSystemCode("ja"), 9);
    EXPECT_EQ(localeIndexForSystemCode("pa"), 15);
    EXPECT_EQ(localeIndexForSystemCode("vi"), 23);
    // Exact and case-sensitive; no search, no region.
    for (const char* other : {"", "zh", "he", "pl", "PT", "pt_BR", "eng", "e"})
        EXPECT_EQ(localeIndexForSystemCode(other), englishIndex) << '"' << other << '"';
}

class SelectionTest : public LocalizationTest {};

TEST_F(SelectionTest, ThePlatformLanguageSelectsItsLocaleAndOthersGetEnglish) {
    struct Case {
        const char* environment;  // LANG as the desktop has it
        const char* system;       // the code the platform reports
        const char* selected;
    } cases[] = {
        {"pt_BR.UTF-8", "pt", "pt"},
        {"zh_CN.UTF-8", "zh", "en"},
        {"he_IL", "he", "en"},
        {"pl_PL.UTF-8", "pl", "en"},
        {"mr_IN", "mr", "mr"},
        {"ur_PK.UTF-8", "ur", "ur"},
        {"en_US.UTF-8", "en", "en"},
        {"C", "", "en"},
        {"", "", "en"},
    };
    for (const Case& c : cases) {
        f.relaunch();
        std::string env = c.environment;
        std::string system = languageFromEnvironment([&](const char* name) -> const char* {
            return std::string_view(name) == "LANG" && !env.empty() ? env.c_str() : nullptr;
        });
        EXPECT_EQ(system, c.system) << c.environment;
        f.lines.clear();
        NotificationAndLocalizationManager& m = launch(system);
        EXPECT_EQ(NotificationAndLocalizationManager::locale(*f.engine).code, c.selected)
            << c.environment;
        EXPECT_EQ(f.localization.selectedLocale().code, c.selected);
        EXPECT_EQ(m.language, c.system);
        EXPECT_TRUE(traced("locale", "\"system\":\"" + std::string(c.system) +
                                         "\",\"selected\":\"" + c.selected + "\""))
            << c.environment;
    }
}

TEST_F(SelectionTest, TheLocaleStaysEmptyUntilTheSettingsAreReady) {
    f.device.language = "ja";
    f.open("launch", testing::managerOnly);
    // The settings complete on the frame after the one that asked, not before.
    EXPECT_TRUE(NotificationAndLocalizationManager::locale(*f.engine).empty());
    EXPECT_TRUE(f.events("locale").empty());
    f.steps(1);
    EXPECT_EQ(NotificationAndLocalizationManager::locale(*f.engine).code, "ja");
}

TEST_F(SelectionTest, TheFirstLaunchQueuesBothRemindersAndTheSecondNone) {
    launch("de");
    ASSERT_EQ(f.notifications.scheduled.size(), 2u);
    EXPECT_EQ(f.store.getInt(prefs::firstTime, 0), 1);
    ASSERT_EQ(f.notifications.channels.size(), 1u);

    // The next launch, with another language: selected afresh, nothing queued.
    f.relaunch();
    launch("ko");
    EXPECT_EQ(NotificationAndLocalizationManager::locale(*f.engine).code, "ko");
    EXPECT_EQ(f.notifications.scheduled.size(), 2u);
    EXPECT_EQ(f.notifications.channels.size(), 1u);
    // The texts stay in the language of the first launch.
    EXPECT_EQ(f.notifications.scheduled[0].second.title, "Bewerte uns!");
}

// A list whose English slot holds a code the notification texts do not know: the lookup
// fails, the queue stops before any reminder is sent and "firstTime" stays 0.
class FailedLookupTest : public LocalizationTest {
  protected:
    static std::vector<Locale> listWithUnknownCode() {
        std::vector<Locale> list = availableLocales();
        list[englishIndex] = {"xx"};
        return list;
    }
    FailedLookupTest() : LocalizationTest(listWithUnknownCode()) {}
};

TEST_F(FailedLookupTest, StopsTheQueueAndLeavesFirstTimeAtZero) {
    launch("fi");
    EXPECT_EQ(NotificationAndLocalizationManager::locale(*f.engine).code, "xx");
    EXPECT_EQ(f.notifications.channels.size(), 1u);  // registered before the lookup
    EXPECT_TRUE(f.notifications.scheduled.empty());
    EXPECT_FALSE(f.store.hasKey(prefs::firstTime));
    EXPECT_EQ(f.log.count(LogLevel::Error), 1u);
    EXPECT_NE(f.log.lines.back().second.find("\"xx\""), std::string::npos);

    // The next launch tries again, registering the channel again.
    f.relaunch();
    launch("fi");
    EXPECT_EQ(f.notifications.channels.size(), 2u);
    EXPECT_FALSE(f.store.hasKey(prefs::firstTime));
}

}  // namespace
}  // namespace qv
