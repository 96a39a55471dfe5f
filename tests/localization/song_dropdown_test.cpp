// The song choice scene: the list in the chosen locale, the stored choice, the click that
// stays silent until the list is translated, and the song the next game plays.
#include "localization/song_dropdown.hpp"

#include <algorithm>

#include "gamecore/preference_keys.hpp"
#include "localization_fixture.hpp"
#include "music/clips.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/song_choice_scene.hpp"

namespace qv {
namespace {

class SongChoiceTest : public testing::LocalizationTest {
  protected:
    // The first launch's scene with the locale manager, so the songs show in `language`.
    Scene& open(std::string_view language) {
        f.device.language = language;
        Scene& s = f.open("songChoice", buildSongChoiceScene);
        return s;
    }
    GameObject& list() { return *f.engine->scene()->findWithTag("SongDropdown"); }
    Dropdown& dropdown() { return *list().dropdown(); }
    songDropdown& behaviour() { return *list().getBehaviour<songDropdown>(); }
    const std::string& caption() {
        return f.engine->scene()->findWithTag("dropdownLabel")->text()->text;
    }
    int clicks() const {
        return int(
            std::count(f.audio.started.begin(), f.audio.started.end(), clips::buttonClick.name));
    }
    int songWrites() const {
        int n = 0;
        for (const std::string& l : f.events("pref")) n += l.find("\"key\":\"song\"") != l.npos;
        return n;
    }
};

TEST_F(SongChoiceTest, AFreshInstallShowsTheFirstSongTranslatedAndWritesNothing) {
    open("fr");
    EXPECT_EQ(caption(), "Jungle Storm");  // until the settings are ready
    EXPECT_FALSE(behaviour().finishedStart);
    f.steps(2);
    EXPECT_TRUE(behaviour().finishedStart);
    EXPECT_EQ(caption(), "Tempête de la jungle");
    EXPECT_EQ(dropdown().options,
              (std::vector<std::string>{"Tempête de la jungle", "Changement modulaire",
                                        "Artefacts du futur", "Crash spontané"}));
    EXPECT_EQ(dropdown().value(), 0);
    EXPECT_EQ(songWrites(), 0);
    EXPECT_EQ(clicks(), 0);
    for (const Color& tint : dropdown().tints) EXPECT_EQ(tint, (Color{1, 1, 1, 1}));
}

TEST_F(SongChoiceTest, AChoiceIsStoredClicksAndIsWhatTheNextGamePlays) {
    open("ja");
    f.steps(2);
    dropdown().setValue(3);
    EXPECT_EQ(f.store.getInt(prefs::song, -1), 3);
    EXPECT_EQ(songDropdown::song(*f.engine), 3);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(caption(), "自発的なクラッシュ");
    dropdown().setValue(1);
    EXPECT_EQ(clicks(), 2);

    // A second visit shows the last choice, translated.
    dropdown().setValue(3);
    f.open("songChoice", buildSongChoiceScene);
    f.steps(1);
    EXPECT_EQ(dropdown().value(), 3);
    EXPECT_EQ(caption(), "自発的なクラッシュ");

    // The next game (not the first) starts the song with that index.
    f.store.setInt(prefs::plays, 1);
    f.audio.started.clear();
    f.open("game", buildGameScene);
    f.steps(2);
    EXPECT_NE(std::find(f.audio.started.begin(), f.audio.started.end(), clips::songs[3].name),
              f.audio.started.end());
    for (int other : {0, 1, 2})
        EXPECT_EQ(
            std::find(f.audio.started.begin(), f.audio.started.end(), clips::songs[other].name),
            f.audio.started.end());
}

TEST_F(SongChoiceTest, AChoiceMadeWhileTheListWaitsIsStoredSilently) {
    open("de");
    ASSERT_FALSE(behaviour().finishedStart);
    dropdown().setValue(2);
    EXPECT_EQ(f.store.getInt(prefs::song, -1), 2);
    EXPECT_EQ(clicks(), 0);
    f.steps(2);
    EXPECT_TRUE(behaviour().finishedStart);
    EXPECT_EQ(caption(), "Artefakte aus der Zukunft");
}

TEST_F(SongChoiceTest, WithEnglishTheTextsStayAsAuthored) {
    open("en");
    f.steps(2);
    EXPECT_EQ(caption(), "Jungle Storm");
    EXPECT_EQ(dropdown().options[2], "Artifacts From The Future");
    EXPECT_TRUE(behaviour().finishedStart);
}

TEST_F(SongChoiceTest, ASecondTranslationOfTheOptionsFailsForEveryLocaleButEnglish) {
    for (const Locale& l : availableLocales()) {
        f.relaunch();
        open(l.code);
        f.steps(2);
        ASSERT_TRUE(behaviour().finishedStart) << l.code;
        // The options are translated now and get looked up as if they were English names.
        std::vector<std::string> before = dropdown().options;
        const std::size_t errors = f.log.count(LogLevel::Error);
        bool ok = behaviour().setOptionsTextByLocale(l);
        EXPECT_EQ(ok, l.code == "en") << l.code;
        EXPECT_EQ(f.log.count(LogLevel::Error), errors + (ok ? 0 : 1)) << l.code;
        EXPECT_EQ(dropdown().options, before) << l.code;
    }
}

// A caption that is not a song name stops the routine before the options and the click.
void oddCaptionScene(Scene& s) {
    buildSongChoiceScene(s);
    s.findWithTag("dropdownLabel")->text()->text = "Drum Solo";
}

TEST_F(SongChoiceTest, ACaptionThatIsNoSongNameEndsTheRoutineThere) {
    f.device.language = "es";
    f.open("odd", oddCaptionScene);
    f.steps(2);
    EXPECT_FALSE(behaviour().finishedStart);
    EXPECT_EQ(caption(), "Drum Solo");
    EXPECT_EQ(dropdown().options[0], "Jungle Storm");
    EXPECT_EQ(f.log.count(LogLevel::Error), 1u);
    // Later choices are still stored, without a click.
    dropdown().setValue(1);
    EXPECT_EQ(f.store.getInt(prefs::song, -1), 1);
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
}  // namespace qv
