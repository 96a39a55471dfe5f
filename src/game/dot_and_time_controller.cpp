#include "game/dot_and_time_controller.hpp"

#include <optional>
#include <string>

#include "build_settings.hpp"
#include "game/fade_in.hpp"
#include "game/how_to_play.hpp"
#include "game/medal_award.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "gamecore/game_result.hpp"
#include "gamecore/game_time.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "gamecore/preference_keys.hpp"
#include "gamecore/scene_names.hpp"
#include "menus/test.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/shape_behaviour.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"

namespace qv {

void DotAndTimeController::start() {
    plays = engine().services().prefs->getInt(prefs::plays, 0);
    myTransform = &transform();
    // A first play starts the song on the tutorial tap instead.
    if (plays > 0) startMusic();
}

void DotAndTimeController::update() {
    if (plays <= 0 && !HowToPlay::tapped(engine())) return;

    myTransform->rotate(-3000.0f * engine().deltaTime());

    if (plays == 0) {
        if (firstTime) {
            // The tap's frame is second 0 of the game; medals wait for the next frame.
            firstTime = false;
            startMusic();
            showClock(0.0f);
            timeUntilHowToPlayClicked(engine()) = engine().timeSinceLevelLoad();
            return;
        }
        if (!triggered) {
            showClock(engine().timeSinceLevelLoad() - timeUntilHowToPlayClicked(engine()));
            checkGameMedals();
        }
        return;
    }
    if (!triggered) {
        showClock(engine().timeSinceLevelLoad());
        checkGameMedals();
    }
}

void DotAndTimeController::onTriggerEnter(GameObject& other) {
    // Only the first contact ends the game; a second shape arriving later stays where it is.
    if (triggered) return;
    triggered = true;

    Engine& e = engine();
    PreferenceStore& store = *e.services().prefs;
    GameResult result;
    result.clock = gameScoreText ? gameScoreText->text : std::string("0");
    // The clock's text is the score: whatever reads the score reads this number.
    result.seconds = parseScore(result.clock);
    result.bestBefore = store.getString(prefs::bestTime, prefs::bestTimeDefault);
    // Compared as numbers: "100" beats "99". An equal time changes nothing.
    if (result.seconds > parseScore(result.bestBefore)) {
        store.setString(prefs::bestTime, result.clock);
        result.newBest = true;
        if (Test::installer(e) == Test::googlePlay) {
            e.services().gameNetwork->submitScore(settings::leaderboardId,
                                                  parseScore(result.clock));
            result.submittedToPlatform = true;
        }
    }
    result.medals = int(earnedBronze) + int(earnedSilver) + int(earnedGold);
    result.gameTime = gameTime(e, plays);
    result.frame = e.frame();
    result.touchedBy = other.tag();
    // Every install has the game's own leaderboard. Its statistic is 32 bits wide: a clock
    // past that (some 68 years of play) goes in as the largest value, never wrapped around.
    if (result.newBest) submitHighScore(e, result, &DotAndTimeController::FailureCallback);
    CrossSceneInformation::setHomeTimeText(e, result.clock);
    CrossSceneInformation::setFromGameScene(e, true);

    {
        Vec3 at = other.transform().position();
        TraceEvent te = e.trace().event("game_over");
        te.field("clock", std::string_view(result.clock))
            .field("best_before", std::string_view(result.bestBefore))
            .field("stored", result.newBest)
            .field("saved", result.newBest && store.keepsWrites())
            .field("submitted", result.submittedToPlatform)
            .field("tag", other.tag());
        if (std::optional<int> slot = poolSlot(other))
            te.field("slot", *slot);
        else
            te.null("slot");
        te.field("x", at.x).field("y", at.y);
    }
    raiseGameResult(e, result);

    rayBullet::returnShapeToPool(other);
    startRoutine(TakeGameSSAndFade());
    // The fade reaches full opacity at the same moment.
    invoke(&DotAndTimeController::loadHome, 0.8f);
}

void DotAndTimeController::onApplicationFocus(bool focused) {
    if (!focused) return;
    engine().services().display->setOrientation(DisplayService::Orientation::LandscapeLeft);
    // Some phones finish their own rotation after the app is back; force it once more then.
    invoke(&DotAndTimeController::rotateSafetyNet, 0.1f);
}

void DotAndTimeController::startMusic() {
    int song = engine().services().prefs->getInt(prefs::song, 0);
    auto sources = gameObject().audioSources();
    // One source per song, in the song list's order; each starts its clip when enabled.
    if (song >= 0 && song < int(sources.size())) sources[std::size_t(song)].setEnabled(true);
}

void DotAndTimeController::checkGameMedals() {
    float g = engine().timeSinceLevelLoad();
    if (plays == 0 && !firstTime) g -= timeUntilHowToPlayClicked(engine());
    // Whole seconds truncate here while the clock rounds, so "60" shows half a second early.
    int s = int(g);
    if (s < 60) return;
    if (!earnedBronze) awardMedal(*this, bronzeMedal, obj, earnedBronze, g, "checkGameMedals");
    if (s < 120) return;
    if (!earnedSilver) awardMedal(*this, silverMedal, obj, earnedSilver, g, "checkGameMedals");
    if (s < 180 || earnedGold) return;
    awardMedal(*this, goldMedal, obj, earnedGold, g, "checkGameMedals");
}

Routine DotAndTimeController::TakeGameSSAndFade() {
    for (AudioSource& source : gameObject().audioSources())
        if (source.enabled()) source.setEnabled(false);
    // Every tap handler checks this renderer, so no bullet fires after the game is over.
    if (SpriteRenderer* sprite = gameObject().sprite()) sprite->setEnabled(false);
    if (hitEffect) {
        GameObject& effect = scene().instantiate(hitEffect, myTransform->position(), 0.0f);
        scene().destroy(effect, 0.4f);
    }
    fadeIn::fadeInGame(engine());
    co_await nextFrame();
}

void DotAndTimeController::loadHome() {
    PreferenceStore& store = *engine().services().prefs;
    store.setInt(prefs::plays, store.getInt(prefs::plays, 0) + 1);
    engine().loadScene(scenes::home);
}

void DotAndTimeController::SubmitScore(int playerScore) {
    // The answer usually comes after the game scene is gone; the outbox and the log, which
    // outlive every scene, take it.
    GameResult result;
    result.seconds = playerScore;
    result.clock = std::to_string(playerScore);
    result.frame = engine().frame();
    submitHighScore(engine(), result, &DotAndTimeController::FailureCallback);
}

int DotAndTimeController::clampToStatistic(std::int64_t seconds) {
    GameResult result;
    result.seconds = seconds;
    return result.statisticValue();
}

void DotAndTimeController::FailureCallback(Log& log, std::string_view report) {
    log.warning("Something went wrong with your API call. Here's some debug information:");
    log.error(report);
}

void DotAndTimeController::rotateSafetyNet() {
    engine().services().display->setOrientation(DisplayService::Orientation::LandscapeLeft);
}

void DotAndTimeController::showClock(float seconds) {
    if (!gameScoreText) return;
    char text[32];
    std::size_t n = formatClock(seconds, text, sizeof text);
    // Assigning only on change keeps the label's buffer, so a running clock allocates nothing.
    std::string_view next(text, n);
    if (gameScoreText->text != next) gameScoreText->text.assign(next);
}

}  // namespace qv
