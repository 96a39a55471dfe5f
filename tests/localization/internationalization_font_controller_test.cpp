// Labels switching to their script's font and preset when they start.
#include "localization/internationalization_font_controller.hpp"

#include "localization_fixture.hpp"

namespace qv {
namespace {

// Opens one-label scenes for the tests below. The scene builder passed to `open` captures nothing,
// so it can't see the arguments of `label`; they travel through the members `tag_` and `size_`,
// which the builder reads by way of the static `running_`.
class FontControllerTest : public testing::LocalizationTest {
  protected:
    // A scene of one label with the controller, created while `code` is the selected locale.
    TextLabel& label(const char* code, const char* tag, float size = 30) {
        // Set before the scene opens, because the controller picks the font as the label starts.
        // Writing the locale directly skips the manager's own selection, and an empty code stands
        // for a locale not chosen yet.
        NotificationAndLocalizationManager::locale(*f.engine) = {code};
        tag_ = tag;
        size_ = size;
        Scene& s = f.open("labels", [](Scene& scene) {
            GameObject& o = scene.createObject("Label");
            o.setTag(current().tag_);
            o.addText("text", current().size_);
            o.addBehaviour<InternationalizationFontController>();
        });
        // The label lives in the scene just opened, so read the reference before the next call
        // opens another scene.
        return *s.objects().front()->text();
    }
    static FontControllerTest& current() { return *running_; }
    void SetUp() override {
        LocalizationTest::SetUp();
        // GoogleTest makes a new fixture object for each test, so the pointer must be set again
        // here, before a test body calls `label`.
        running_ = this;
    }

    // Only the pointer is kept; callers pass string literals, which outlive the scene.
    const char* tag_ = "";
    float size_ = 30;
    static inline FontControllerTest* running_ = nullptr;
};

// Tag and script decide together. In a script with its own font, "BestText" takes the preset
// ending in 1 with an outline, "SongChoice" the one ending in 2 with a drop shadow, and other tags
// the plain preset. The tap tags shrink the text from 30 to 20 in Urdu and Arabic alone: "tapLeft"
// in "ja" stays at 30.
TEST_F(FontControllerTest, GivesEachScriptItsFontAndEachTagItsPreset) {
    struct Case {
        // An empty `material` goes with the font name "Default": the label keeps what it was
        // authored with.
        const char *code, *tag, *font, *material;
        float size;
        bool rightToLeft;
        TextEffect effect;
    } cases[] = {
        {"mr", "BestText", "NotoSansDevanagari-ExtraCondensedBold SDF",
         "NotoHindi-MaterialPresets/NotoSansDevanagari-ExtraCondensedBold SDF 1", 30, false,
         TextEffect::Outline},
        {"ur", "tapLeft", "NotoNaskhArabic-Bold SDF",
         "NotoNaskh-MaterialPresets/NotoNaskhArabic-Bold SDF", 20, true, TextEffect::Plain},
        {"ar", "tapRight", "NotoNaskhArabic-Bold SDF",
         "NotoNaskh-MaterialPresets/NotoNaskhArabic-Bold SDF", 20, true, TextEffect::Plain},
        {"ar", "SongChoice", "NotoNaskhArabic-Bold SDF",
         "NotoNaskh-MaterialPresets/NotoNaskhArabic-Bold SDF 2", 30, true, TextEffect::DropShadow},
        {"ko", "Untagged", "NotoSansCJKkr-Bold", "NotoKKR-MaterialPresets/NotoSansCJKkr-Bold", 30,
         false, TextEffect::Plain},
        {"ja", "tapLeft", "NotoSansCJKjp-Bold SDF",
         "NotoJap-MaterialPresets/NotoSansCJKjp-Bold SDF", 30, false, TextEffect::Plain},
        {"hi", "SongChoice", "NotoSansDevanagari-ExtraCondensedBold SDF",
         "NotoHindi-MaterialPresets/NotoSansDevanagari-ExtraCondensedBold SDF 2", 30, false,
         TextEffect::DropShadow},
        {"bn", "Untagged", "NotoSansBengali-Bold SDF",
         "NotoBengali-MaterialPresets/NotoSansBengali-Bold SDF", 30, false, TextEffect::Plain},
        {"gu", "Untagged", "NotoSansGujarati-Bold SDF",
         "NotoGujarati-MaterialPresets/NotoSansGujarati-Bold SDF", 30, false, TextEffect::Plain},
        {"kn", "Untagged", "NotoSansKannada-Bold SDF",
         "NotoKannada-MaterialPresets/NotoSansKannada-Bold SDF", 30, false, TextEffect::Plain},
        {"ml", "Untagged", "NotoSansMalayalam-Bold SDF",
         "NotoMalayalam-MaterialPresets/NotoSansMalayalam-Bold SDF", 30, false, TextEffect::Plain},
        {"pa", "BestText", "NotoSansGurmukhi-Bold SDF",
         "NotoPunjabi-MaterialPresets/NotoSansGurmukhi-Bold SDF 1", 30, false, TextEffect::Outline},
        {"ta", "tapRight", "NotoSansTamil-ExtraCondensedBold SDF",
         "NotoTamil-MaterialPresets/NotoSansTamil-ExtraCondensedBold SDF", 30, false,
         TextEffect::Plain},
        {"te", "Untagged", "NotoSansTelugu-Bold SDF",
         "NotoTelugu-MaterialPresets/NotoSansTelugu-Bold SDF", 30, false, TextEffect::Plain},
        {"th", "Untagged", "NotoSansThai-Bold SDF",
         "NotoThai-MaterialPresets/NotoSansThai-Bold SDF", 30, false, TextEffect::Plain},
        // Latin and Cyrillic keep the authored font; so does a label made before any choice.
        {"vi", "BestText", "Default", "", 30, false, TextEffect::Plain},
        {"ru", "tapLeft", "Default", "", 30, false, TextEffect::Plain},
        {"tr", "SongChoice", "Default", "", 30, false, TextEffect::Plain},
        {"", "tapLeft", "Default", "", 30, false, TextEffect::Plain},
    };
    for (const Case& c : cases) {
        TextLabel& l = label(c.code, c.tag);
        EXPECT_EQ(l.fontName, c.font) << c.code << " " << c.tag;
        EXPECT_EQ(l.material, c.material) << c.code << " " << c.tag;
        // Exact float comparison works here, since 20 and 30 have exact float values.
        EXPECT_EQ(l.fontSize, c.size) << c.code << " " << c.tag;
        EXPECT_EQ(l.rightToLeft, c.rightToLeft) << c.code << " " << c.tag;
        EXPECT_EQ(l.effect, c.effect) << c.code << " " << c.tag;
    }
}

TEST_F(FontControllerTest, TracesEveryChoice) {
    label("ur", "tapLeft");
    // `traced` accepts a match in any line of the event, so exactly one line is required first;
    // the three checks below then describe the same choice.
    ASSERT_EQ(f.events("font").size(), 1u);
    EXPECT_TRUE(traced("font", "\"font\":\"NotoNaskhArabic-Bold SDF\""));
    EXPECT_TRUE(traced("font", "\"size\":20"));
    EXPECT_TRUE(traced("font", "\"right_to_left\":true"));
}

// Two labels of one script share the font asset; each ends with the preset of its own tag.
void twoLabels(Scene& s) {
    // Creation order matters to the test below: "BestText" becomes object 0 and "SongChoice"
    // object 1.
    for (const char* tag : {"BestText", "SongChoice"}) {
        GameObject& o = s.createObject(tag);
        o.setTag(tag);
        o.addText("123", 40);
        o.addBehaviour<InternationalizationFontController>();
    }
}

TEST_F(FontControllerTest, LabelsSharingAFontKeepTheirOwnPresets) {
    NotificationAndLocalizationManager::locale(*f.engine) = {"te"};
    Scene& s = f.open("two", twoLabels);
    // Still the preset ending in 1, although the second label has since put its own preset on the
    // shared font asset. A label that looked its material up through the asset would show 2 here.
    EXPECT_EQ(s.objects()[0]->text()->material,
              "NotoTelugu-MaterialPresets/NotoSansTelugu-Bold SDF 1");
    EXPECT_EQ(s.objects()[1]->text()->material,
              "NotoTelugu-MaterialPresets/NotoSansTelugu-Bold SDF 2");
    // The asset itself keeps the preset applied last, that of "SongChoice", so its material name
    // says nothing reliable about any single label.
    EXPECT_EQ(loadFontAsset(*f.engine, "NotoSansTelugu-Bold SDF")->material->name,
              "NotoTelugu-MaterialPresets/NotoSansTelugu-Bold SDF 2");
}

}  // namespace
}  // namespace qv
