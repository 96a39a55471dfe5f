#pragma once
#include "platform/behaviour.hpp"
#include "platform/handle.hpp"

namespace qv {

class AudioSource;
class Engine;
class Image;

// The game-over fade: a full-screen image that goes from clear to opaque while the game-over
// sound plays, in the 0.8 s before the home scene replaces the game.
class fadeIn : public Behaviour {
  public:
    Image* fadeInImage = nullptr;

  private:
    AudioSource* shipDeath = nullptr;

  public:
    // The fade of the engine's game scene loaded now; empty once that scene is gone.
    static Ref<fadeIn>& instance(Engine& engine);

    void start() override;

    // Plays the game-over sound and fades the image of `instance` in over 0.8 s.
    static void fadeInGame(Engine& engine);
};

}  // namespace qv
