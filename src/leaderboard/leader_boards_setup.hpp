#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "menus/networked_services_setup.hpp"
#include "platform/behaviour.hpp"
#include "platform/device_services.hpp"

namespace qv {

class Engine;

// Starts the networked services once the device has internet: the platform game network on
// Google Play installs, and on every install the sign-in to the leaderboard service with this
// install's own custom id. The boot scene carries one (it starts 1.1 s after the boot scene
// opens, after the boot has looked at the network); the home screen's play button makes one of
// its own that belongs to no object, for a boot that found no internet.
class LeaderBoardsSetup : public Behaviour, public NetworkedServicesSetup {
  public:
    // This device's player id on the leaderboard service; none until a sign-in of this
    // engine's run succeeded.
    static std::optional<std::string>& devicesBackendId(Engine& engine);

    LeaderBoardsSetup() = default;
    // One that belongs to no scene object: it reaches the platform through `engine`.
    explicit LeaderBoardsSetup(Engine& engine) : detachedEngine_(&engine) {}

    void start() override;
    // For the play button: one that belongs to no object.
    static std::unique_ptr<NetworkedServicesSetup> makeDetached(Engine& engine);

    // Runs the start-up when networked services may start; otherwise only signs in to a
    // leaderboard inside the game, which needs no network. Every call repeats it.
    void initializeLeaderboards() override;
    void setupLeaderboardsAndroid();
    // The platform game network's initialisation-complete handler (it is called once).
    void OnPlatformInitialized();
    // Game Center's sign-in, for an iOS build; the desktop start-up does not call it.
    void setupLeaderboardsIOS();

    // The two ends of the sign-in. They need no live behaviour: the sign-in of the boot
    // scene's set-up often answers after that scene is gone. A failure that may pass (no
    // network, a busy or resting service) is tried again by itself while the game is not
    // signed in: after 1 s, 2 s, 4 s, ... at most 5 minutes on the game's clock, never sooner
    // than the service's Retry-After, only with the internet, and at once at the first scene
    // start that finds the internet again. A success then does all a first one does.
    static void OnLoginSuccess(Engine& engine, std::string_view playerId);
    static void OnLoginFailure(Engine& engine, const BackendService::Error& error);

    // The sign-in's next try as a game's recording keeps it, and back before the replay's
    // first step (false for a text that is not one).
    static std::string signInRetryText(Engine& engine);
    static bool resumeSignInRetry(Engine& engine, std::string_view text);

    static constexpr float startDelay = 1.1f;

  private:
    Engine& host() const;
    void signIn();

    Engine* detachedEngine_ = nullptr;
};

}  // namespace qv
