#include "leaderboard/leader_boards_setup.hpp"

#include "game/dot_and_time_controller.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "menus/test.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {
struct DevicesBackendId {
    std::optional<std::string> id;
};
}  // namespace

std::optional<std::string>& LeaderBoardsSetup::devicesBackendId(Engine& engine) {
    return engine.context().get<DevicesBackendId>().id;
}

std::unique_ptr<NetworkedServicesSetup> LeaderBoardsSetup::makeDetached(Engine& engine) {
    return std::make_unique<LeaderBoardsSetup>(engine);
}

void LeaderBoardsSetup::start() {
    invoke(&LeaderBoardsSetup::initializeLeaderboards, startDelay);
}

Engine& LeaderBoardsSetup::host() const {
    return detachedEngine_ ? *detachedEngine_ : engine();
}

void LeaderBoardsSetup::initializeLeaderboards() {
    if (!Test::kickoffNetworkedServices(host())) {
        // The game's own leaderboard needs no internet: the install has its entry offline too.
        if (host().services().backend->worksOffline()) signIn();
        return;
    }
    setupLeaderboardsAndroid();
    signIn();
}

void LeaderBoardsSetup::setupLeaderboardsAndroid() {
    if (Test::installer(host()) != Test::googlePlay) return;
    GameNetworkService::Settings settings;
    settings.cloudSaving = false;
    settings.autoSignIn = true;
    settings.autoCloudLoad = true;
    // The handler is bound weakly: a set-up gone before the platform answers is not called.
    Ref<LeaderBoardsSetup> self;
    if (!detachedEngine_) self = Ref<LeaderBoardsSetup>(gameObject().handle(), this);
    host().services().gameNetwork->initialize(settings, [self]() {
        if (LeaderBoardsSetup* s = self.get()) s->OnPlatformInitialized();
    });
}

void LeaderBoardsSetup::OnPlatformInitialized() {
    // Nothing to do: the platform signs the player in by itself.
}

void LeaderBoardsSetup::setupLeaderboardsIOS() {
    host().services().gameNetwork->authenticate([](bool) {});
}

void LeaderBoardsSetup::signIn() {
    Engine* engine = &host();
    const DeviceFacts& device = *engine->services().device;
    // Only a secret that outlives the run proves the install's old id: a player taken over by
    // a secret that is then forgotten would be lost.
    engine->services().backend->login(
        device.installSecret, device.installId, device.installSecretKept,
        [engine](std::string_view playerId) { OnLoginSuccess(*engine, playerId); },
        [engine](const BackendService::Error& e) { OnLoginFailure(*engine, e); });
}

void LeaderBoardsSetup::OnLoginSuccess(Engine& engine, std::string_view playerId) {
    engine.log().info("Congratulations, you made your first successful API call!");
    devicesBackendId(engine) = std::string(playerId);
    // Signed in: the best times that could not be sent before go now.
    sendWaitingHighScores(engine, &DotAndTimeController::FailureCallback);
}

void LeaderBoardsSetup::OnLoginFailure(Engine& engine, const BackendService::Error& error) {
    engine.log().warning("Something went wrong with your first API call.  :(");
    engine.log().error("Here's some debug information:");
    engine.log().error(error.report);
}

}  // namespace qv
