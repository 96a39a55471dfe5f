// The end of a game: the first contact with the dot freezes the clock, keeps a new best time,
// submits it on Google Play installs, hands the clock to the home screen, silences the music,
// hides the dot, fades out and goes home 0.8 s later, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "build_settings.hpp"
#include "game/dot_and_time_controller.hpp"
#include "game/how_to_play.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "menus/test.hpp"
#include "scene_pieces.hpp"
#include "shapes/square.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

using testing::hasField;

void gameOverScene(Scene& scene) {
    testing::addDot(scene);
    testing::addMedals(scene);
    testing::addFade(scene);
    testing::addToucher(scene, testing::sceneOptions.toucherStart);
}

// Two pooled squares, slots 3 and 7, parked apart from each other.
void twoSquaresScene(Scene& scene) {
    testing::addDot(scene);
    testing::addFade(scene);
    for (int slot : {3, 7}) {
        GameObject& o = testing::addToucher(scene, {40.0f + float(slot), 40, 0}, "square");
        auto& square = o.addBehaviour<Square>();
        square.setEnabled(false);
        square.slot = slot;
    }
}

int countTagged(Scene& scene, std::string_view tag) {
    int n = 0;
    for (auto& o : scene.objects())
        if (!o->destroyed() && o->compareTag(tag)) ++n;
    return n;
}

class GameOverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::sceneOptions = {};
        f.engine->registerScene("home", testing::emptyScene);
    }
    Scene& open(int plays, std::optional<std::string> best = std::nullopt,
                std::string installer = qv::Test::googlePlay) {
        f.store.setInt("plays", plays);
        if (best) f.store.setString("bestTime", *best);
        qv::Test::installer(*f.engine) = installer;
        Scene& s = f.open("game", gameOverScene);
        toucher = s.findWithTag("HowToPlaySquare");
        return s;
    }
    // Runs the game so that the contact comes in the frame whose update ran at frame / 60 s.
    void touchAtFrame(int frame) {
        f.steps(frame - 1);
        toucher->transform().setPosition({0, 0, 0});
        f.steps(1);
    }
    std::string clock() { return f.engine->scene()->findWithTag("clock")->text()->text; }
    int prefWrites(std::string_view key) {
        int n = 0;
        for (auto& l : f.events("pref"))
            if (hasField(l, "key", testing::quoted(key))) ++n;
        return n;
    }

    testing::EngineFixture f;
    GameObject* toucher = nullptr;
};

struct ScoreCase {
    const char* name;
    std::optional<std::string> best;  // none: a fresh install
    std::string installer;
    int frame;              // of the contact, at 60 frames a second
    const char* clock;      // the final clock text
    const char* bestAfter;  // null: "bestTime" still unset
    bool submitted;
};

TEST_F(GameOverTest, StoresAndSubmitsOnlyANewBestTime) {
    const std::string play = qv::Test::googlePlay;
    const ScoreCase cases[] = {
        {"first game of an install", std::nullopt, play, 60, "1", "1", true},
        {"compared as numbers", "99", play, 6000, "100", "100", true},
        {"rounded clock beats the best", "59", play, 3576, "60", "60", true},
        {"equal time", "5", play, 300, "5", "5", false},
        {"lower time", "200", play, 180, "3", "200", false},
        {"side-loaded install", "0", "", 180, "3", "3", false},
        {"another store", "0", "com.huawei.appmarket", 180, "3", "3", false},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::EngineFixture fresh;
        fresh.engine->registerScene("home", testing::emptyScene);
        fresh.store.setInt("plays", 3);
        if (c.best) fresh.store.setString("bestTime", *c.best);
        qv::Test::installer(*fresh.engine) = c.installer;
        Scene& s = fresh.open("game", gameOverScene);
        GameObject* shape = s.findWithTag("HowToPlaySquare");
        fresh.steps(c.frame - 1);
        shape->transform().setPosition({0, 0, 0});
        fresh.steps(1);

        TextLabel& label = *s.findWithTag("clock")->text();
        EXPECT_EQ(label.text, c.clock);
        fresh.steps(30);
        EXPECT_EQ(label.text, c.clock) << "the clock stops at the contact";

        if (c.bestAfter)
            EXPECT_EQ(fresh.store.getString("bestTime", "?"), c.bestAfter);
        else
            EXPECT_FALSE(fresh.store.hasKey("bestTime"));
        if (c.submitted) {
            ASSERT_EQ(fresh.gameNetwork.submitted.size(), 1u);
            EXPECT_EQ(fresh.gameNetwork.submitted[0].first, settings::leaderboardId);
            EXPECT_EQ(fresh.gameNetwork.submitted[0].second, std::stoll(c.clock));
        } else {
            EXPECT_TRUE(fresh.gameNetwork.submitted.empty());
        }
        // Every new best, on every install, goes to the game's own leaderboard too, with the
        // recording of the game that made it.
        const bool newBest = c.bestAfter && (!c.best || *c.best != c.bestAfter);
        std::vector<BackendRequest> hosted;
        for (const BackendRequest& r : fresh.board->requests)
            if (r.call == BackendRequest::Call::UpdateStatistic) hosted.push_back(r);
        ASSERT_EQ(hosted.size(), newBest ? 1u : 0u);
        if (newBest) {
            EXPECT_EQ(hosted[0].text, "High Score");
            EXPECT_EQ(hosted[0].value, std::stoll(c.clock));
            EXPECT_EQ(hosted[0].recording, fresh.recorder.text);
        }
        // The home screen gets the last game's time whatever it scored.
        EXPECT_EQ(CrossSceneInformation::getHomeTimeText(*fresh.engine),
                  std::optional<std::string>(c.clock));
        EXPECT_TRUE(CrossSceneInformation::getFromGameScene(*fresh.engine));

        auto over = fresh.events("game_over");
        ASSERT_EQ(over.size(), 1u);
        const bool stored = c.bestAfter && (!c.best || *c.best != c.bestAfter);
        EXPECT_TRUE(hasField(over[0], "clock", testing::quoted(c.clock)));
        EXPECT_TRUE(hasField(over[0], "best_before", testing::quoted(c.best.value_or("0"))));
        EXPECT_TRUE(hasField(over[0], "stored", stored ? "true" : "false"));
        // The fixture's preferences are in memory: a new best never reaches a disk.
        EXPECT_TRUE(hasField(over[0], "saved", "false"));
        EXPECT_TRUE(hasField(over[0], "submitted", c.submitted ? "true" : "false"));
        EXPECT_TRUE(hasField(over[0], "tag", "\"HowToPlaySquare\""));
        EXPECT_TRUE(hasField(over[0], "slot", "null"));
    }
}

TEST_F(GameOverTest, AGameOfFiftyNineSixScoresSixtyWithoutBronze) {
    open(1, "10");
    touchAtFrame(3576);  // 59.6 s
    EXPECT_EQ(clock(), "60");
    EXPECT_EQ(f.store.getString("bestTime", "?"), "60");
    EXPECT_TRUE(f.events("medal").empty());
    EXPECT_EQ(f.store.getInt("earnedBronze", 0), 0);
    // Nor does the half second that the fade takes award anything.
    f.steps(48);
    EXPECT_TRUE(f.events("medal").empty());
}

TEST_F(GameOverTest, AZeroSecondGameOnAFreshInstallIsNotSubmitted) {
    testing::sceneOptions.toucherStart = {0, 0, 0};  // on the dot from the first frame
    open(1);
    EXPECT_EQ(clock(), "0");
    ASSERT_EQ(f.events("game_over").size(), 1u);
    EXPECT_FALSE(f.store.hasKey("bestTime"));
    EXPECT_TRUE(f.gameNetwork.submitted.empty());
    EXPECT_EQ(CrossSceneInformation::getHomeTimeText(*f.engine), std::optional<std::string>("0"));
}

TEST_F(GameOverTest, ClosingRoutineSilencesHidesShowsTheHitAndFades) {
    Scene& s = open(1);
    GameObject* dot = s.findWithTag("centerdot");
    ASSERT_EQ(f.audio.playing.size(), 1u);  // the song
    touchAtFrame(60);

    // The music stops; the game-over sound and the hit effect's own sound start.
    std::vector<std::string> playing;
    for (auto& p : f.audio.playing) playing.push_back(p.second);
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<std::string>{"hitBang", "shipDeath"}));
    for (AudioSource& source : dot->audioSources()) EXPECT_FALSE(source.enabled());
    EXPECT_FALSE(dot->sprite()->enabled());
    GameObject* hit = s.findWithTag("hitEffect");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->transform().position(), dot->transform().position());
    EXPECT_EQ(hit->transform().rotation(), 0.0f);
    EXPECT_EQ(countTagged(s, "hitEffect"), 1);
    // The shape that touched is taken off the field (the tutorial square is destroyed).
    f.steps(1);
    EXPECT_EQ(s.findWithTag("HowToPlaySquare"), nullptr);
    EXPECT_EQ(s.runningRoutines(), 0u) << "the routine ends one frame after it started";

    Image& fade = *s.findWithTag("fade")->image();
    EXPECT_TRUE(fade.fading());
    float spin = dot->transform().rotation();
    f.steps(22);  // 0.4 s after the contact
    EXPECT_EQ(countTagged(s, "hitEffect"), 1);
    f.steps(1);
    EXPECT_EQ(countTagged(s, "hitEffect"), 0);
    EXPECT_NEAR(fade.alpha(), 0.5f, 1e-4f);
    EXPECT_NE(dot->transform().rotation(), spin) << "the dot keeps spinning";
    f.steps(24);
    EXPECT_FLOAT_EQ(fade.alpha(), 1.0f) << "opaque when the home scene is asked for";
}

TEST_F(GameOverTest, LoadHomeCountsThePlayAndLoadsHomeOnce) {
    for (int plays : {0, 4}) {
        SCOPED_TRACE(plays);
        testing::EngineFixture fresh;
        fresh.engine->registerScene("home", testing::emptyScene);
        fresh.store.setInt("plays", plays);
        // A first play, already past the tutorial.
        if (plays == 0) HowToPlay::tapped(*fresh.engine) = true;
        Scene& s = fresh.open("game", twoSquaresScene);
        fresh.steps(119);
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        for (auto& o : s.objects()) {
            if (auto* sq = o->getBehaviour<Square>()) (sq->slot == 3 ? first : second) = o.get();
        }
        ASSERT_TRUE(first && second);
        first->transform().setPosition({0, 0, 0});
        fresh.steps(1);
        second->transform().setPosition({0, 0, 0});
        fresh.steps(1);

        // Only the first shape goes back to its pool; the second stays where it touched.
        EXPECT_EQ(first->transform().position(), (Vec3{-100, -100, 0}));
        EXPECT_FALSE(first->getBehaviour<Square>()->enabled());
        EXPECT_EQ(second->transform().position(), (Vec3{0, 0, 0}));
        auto over = fresh.events("game_over");
        ASSERT_EQ(over.size(), 1u);
        EXPECT_TRUE(hasField(over[0], "tag", "\"square\""));
        EXPECT_TRUE(hasField(over[0], "slot", "3"));
        EXPECT_EQ(countTagged(s, "hitEffect"), 1);

        // 0.8 s after the contact (48 frames, one of which has run).
        fresh.steps(46);
        EXPECT_EQ(fresh.store.getInt("plays", -1), plays);
        fresh.steps(1);
        EXPECT_EQ(fresh.store.getInt("plays", -1), plays + 1);
        EXPECT_EQ(fresh.engine->scene()->name(), "game");
        fresh.steps(1);
        EXPECT_EQ(fresh.engine->scene()->name(), "home");
        fresh.steps(120);
        int homeLoads = 0;
        for (auto& l : fresh.events("scene_loaded")) homeLoads += hasField(l, "name", "\"home\"");
        EXPECT_EQ(homeLoads, 1);
        EXPECT_EQ(fresh.store.getInt("plays", -1), plays + 1);
    }
}

}  // namespace
}  // namespace qv
