// The scene texts: every key a scene shows has an entry in all 24 catalogs, and a missing entry
// shows the English text with one warning.
#include <set>

#include "localization/localized_label.hpp"
#include "localization_fixture.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "scenes/scene_list.hpp"

namespace qv {
namespace {

class SceneTextsTest : public testing::LocalizationTest {};

TEST_F(SceneTextsTest, EveryKeyOfEverySceneIsInEveryCatalog) {
    // Build each scene and collect the keys of its localized labels.
    std::set<std::string> keys;
    for (const SceneEntry& e : sceneList()) {
        f.relaunch();
        Scene& s = f.open(e.name, e.build);
        for (const auto& o : s.objects())
            for (const auto& b : o->behaviours())
                if (auto* label = dynamic_cast<LocalizedLabel*>(b.get())) keys.insert(label->key);
    }
    EXPECT_GE(keys.size(), 6u);
    f.localization.finishInitializationNow();
    for (std::string_view code : localeCodes)
        for (const std::string& key : keys) {
            auto text = f.localization.lookup(code, key);
            ASSERT_TRUE(text) << "locale/" << code << ".po has no entry for \"" << key << '"';
            EXPECT_FALSE(text->empty());
            if (code == "en") {
                EXPECT_EQ(*text, key);
            }
        }
}

// The desktop's share sheet shows its own texts, translated the same way.
TEST_F(SceneTextsTest, EveryTextOfTheShareSheetIsInEveryCatalog) {
    f.localization.finishInitializationNow();
    for (std::string_view code : localeCodes)
        for (std::string_view key : sdl::DesktopShareSheet::texts) {
            auto text = f.localization.lookup(code, key);
            ASSERT_TRUE(text) << "locale/" << code << ".po has no entry for \"" << key << '"';
            for (std::string_view placeholder : {"{file}", "{folder}"})
                EXPECT_EQ(text->find(placeholder) != std::string::npos,
                          key.find(placeholder) != std::string_view::npos)
                    << code << ": " << *text;
        }
}

TEST_F(SceneTextsTest, AMissingEntryShowsTheEnglishTextWithOneWarning) {
    f.localization.finishInitializationNow();
    f.localization.setSelectedLocale({"vi"});
    EXPECT_EQ(f.localization.translate("Best"), "Tốt nhất");
    EXPECT_EQ(f.localization.translate("Not a scene text"), "Not a scene text");
    EXPECT_EQ(f.localization.translate("Not a scene text"), "Not a scene text");
    ASSERT_EQ(f.log.count(LogLevel::Warning), 1u);
    const std::string& line = f.log.lines.back().second;
    EXPECT_NE(line.find("\"vi\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"Not a scene text\""), std::string::npos) << line;
    // The in-code lookup has no fallback.
    EXPECT_FALSE(f.localization.lookup("vi", "Not a scene text"));
}

TEST_F(SceneTextsTest, LabelsFollowTheSelectedLocale) {
    f.device.language = "tr";
    Scene& s = f.open("home", sceneList()[1].build);
    f.steps(2);
    GameObject* caption = nullptr;
    for (const auto& o : s.objects())
        if (o->name() == "BestCaption") caption = o.get();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text()->text, "En iyi");
    f.localization.setSelectedLocale({"ko"});
    f.steps(1);
    EXPECT_EQ(caption->text()->text, "최고");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

class BootTextTest : public testing::LocalizationTest {};

// The first frames of a launch load the texts: the boot subtitle waits hidden, then shows in
// the chosen language and font, without a frame of English.
TEST_F(BootTextTest, TheSubtitleShowsOnlyOnceTranslated) {
    f.device.language = "hi";
    Scene& s = f.open("boot", sceneList()[0].build);
    GameObject* studio = nullptr;
    for (const auto& o : s.objects())
        if (o->name() == "Studio") studio = o.get();
    ASSERT_NE(studio, nullptr);
    EXPECT_FALSE(studio->text()->enabled());
    f.steps(1);
    EXPECT_TRUE(studio->text()->enabled());
    EXPECT_EQ(studio->text()->text, "मैरोफ़ेन का एक गेम");
    EXPECT_EQ(studio->text()->fontName, "NotoSansDevanagari-ExtraCondensedBold SDF");
}

}  // namespace
}  // namespace qv
