#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class GameObject;

// A quick medal check: bronze, silver and gold at 6, 12 and 18 whole seconds of game time. It
// ignores the dot's state and keeps checking after game over, until the scene is replaced.
class GameMedals : public Behaviour {
    int gameTime = 0;
    GameObject* obj = nullptr;
    bool earnedBronze = false;
    bool earnedSilver = false;
    bool earnedGold = false;
    int plays = 0;

  public:
    void start() override;
    void update() override;
};

}  // namespace qv
