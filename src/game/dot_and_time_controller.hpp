#pragma once
#include <cstdint>
#include <string_view>

#include "gamecore/tutorial_values.hpp"
#include "platform/behaviour.hpp"
#include "platform/scene.hpp"

namespace qv {

class GameObject;
class Log;
class TextLabel;
class Transform;

// The centre dot: spins, runs the game clock, starts the song, checks the medals, and ends the
// game on the first contact of its trigger. On a first play it waits for the tutorial tap, and
// every time rule of the game scene counts from that tap.
// `timeUntilHowToPlayClicked` (scene time of the tutorial tap) comes from its holder below.
class DotAndTimeController : public Behaviour, public DotAndTimeControllerValues {
  public:
    // The clock label; its text is also the game's score.
    TextLabel* gameScoreText = nullptr;

  private:
    bool triggered = false;

  public:
    // Shown where the dot was when the game ends.
    Template hitEffect = nullptr;

  private:
    Transform* myTransform = nullptr;
    int plays = 0;
    bool firstTime = true;
    bool earnedBronze = false;
    bool earnedSilver = false;
    bool earnedGold = false;
    GameObject* obj = nullptr;

  public:
    void start() override;
    void update() override;
    void onTriggerEnter(GameObject& other) override;
    void onApplicationFocus(bool focused) override;

    // Enables the dot's audio source at the "song" index; an index out of range plays nothing.
    void startMusic();
    // Bronze, silver and gold at 60, 120 and 180 whole seconds of game time.
    void checkGameMedals();
    // Music off, dot hidden, hit effect, fade out; ends one frame later.
    Routine TakeGameSSAndFade();
    // Counts the finished game and goes home.
    void loadHome();
    // Writes "High Score" on the leaderboard service, with the recording of this game. The
    // game over sends its result's statistic value the same way.
    void SubmitScore(int playerScore);
    // The clock's whole seconds as the 32-bit statistic: clamped at either end, never wrapped.
    static int clampToStatistic(std::int64_t seconds);
    static void FailureCallback(Log& log, std::string_view report);
    void rotateSafetyNet();

  private:
    void showClock(float seconds);
};

}  // namespace qv
