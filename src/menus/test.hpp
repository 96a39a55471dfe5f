#pragma once
#include <string>

#include "platform/behaviour.hpp"

namespace qv {

// The boot scene's behaviour. It sets the frame rate and sleep policy for the whole app, records
// which store installed the game, decides whether the networked services may start, plays the
// voice clip and opens the home screen 9 s after it started. Its two values last for the
// engine's whole run.
class Test : public Behaviour {
  public:
    // The installer package name the platform reports; empty when it reports none.
    static std::string& installer(Engine& engine);
    // True once the internet was found reachable (at boot or on the home screen).
    static bool& kickoffNetworkedServices(Engine& engine);
    static constexpr const char* googlePlay = "com.android.vending";

    void start() override;

    // Plays the voice clip on the behaviour's own object.
    void playVoice();
    // Opens the home screen.
    void loadHome();

    static constexpr int targetFrameRate = 60;
    static constexpr float voiceDelay = 0.5f;
    static constexpr float homeDelay = 9.0f;
};

}  // namespace qv
