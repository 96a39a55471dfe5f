#include "leaderboard/leader_boards_setup.hpp"

#include "game/dot_and_time_controller.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "gamecore/retry_timer.hpp"
#include "leaderboard/leader_board_controller_non_google_play.hpp"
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

// A sign-in that failed is tried again by itself while the game is not signed in: after a
// growing delay on the game's clock (never sooner than the service's Retry-After), and at once
// at the first scene start that finds the internet after one that did not (or after a try
// that came due without it).
struct SignInRetry {
    GrowingDelay delay;
    RetryTimer timer;
    int inFlight = 0;                  // sign-ins on their way
    bool waitingForInternet = false;   // a try came due without the internet
    std::uint64_t notBefore = 0;       // the step the service asked the next try to wait for
    std::optional<bool> onlineBefore;  // what the last scene start found
    bool watchingScenes = false;
};

bool online(Engine& engine) {
    return engine.services().backend->worksOffline() || engine.services().device->internetReachable;
}

bool signedIn(Engine& engine) {
    return LeaderBoardsSetup::devicesBackendId(engine).has_value();
}

void sendSignIn(Engine& engine);
void watchScenes(Engine& engine);

SignInRetry& signInRetry(Engine& engine) {
    SignInRetry& r = engine.context().get<SignInRetry>();
    if (!r.watchingScenes) {
        r.watchingScenes = true;
        watchScenes(engine);
    }
    return r;
}

// The try the timer makes: only while not signed in, none on its way, and with the internet.
void tryAgain(Engine& engine) {
    SignInRetry& r = signInRetry(engine);
    if (signedIn(engine) || r.inFlight > 0) return;
    if (!online(engine)) {
        r.waitingForInternet = true;
        return;
    }
    sendSignIn(engine);
}

void watchScenes(Engine& engine) {
    Engine* e = &engine;
    engine.addSceneStartCall([e] {
        SignInRetry& r = signInRetry(*e);
        const bool now = online(*e);
        const bool found = now && (r.waitingForInternet || r.onlineBefore == false);
        r.onlineBefore = now;
        if (!found || signedIn(*e) || r.inFlight > 0) return;
        // Only a sign-in that failed waits to be tried again.
        if (!r.waitingForInternet && !r.timer.due()) return;
        r.waitingForInternet = false;
        // With the delayed calls of this step (after the scene's own start), or when the
        // service said it may be asked again.
        r.timer.arm(*e, std::max(e->frame(), r.notBefore), [e] { tryAgain(*e); });
    });
}

void sendSignIn(Engine& engine) {
    SignInRetry& r = signInRetry(engine);
    r.timer.cancel();
    r.waitingForInternet = false;
    ++r.inFlight;
    Engine* e = &engine;
    const DeviceFacts& device = *engine.services().device;
    // Only a secret that outlives the run proves the install's old id: a player taken over by
    // a secret that is then forgotten would be lost.
    engine.services().backend->login(
        device.installSecret, device.installId, device.installSecretKept,
        [e](std::string_view playerId) {
            --signInRetry(*e).inFlight;
            LeaderBoardsSetup::OnLoginSuccess(*e, playerId);
        },
        [e](const BackendService::Error& error) {
            --signInRetry(*e).inFlight;
            LeaderBoardsSetup::OnLoginFailure(*e, error);
        });
}

// After a failed sign-in: the next try, unless one is on its way, the game is signed in after
// all, there is no leaderboard, or the service refused (it would refuse the same secret again).
void tryAgainLater(Engine& engine, const BackendService::Error& error) {
    SignInRetry& r = signInRetry(engine);
    if (signedIn(engine) || r.inFlight > 0 || !engine.services().backend->hasLeaderboard()) return;
    if (error.kind == BackendService::Error::Kind::Refused) {
        engine.log().warning("the leaderboard service refused the sign-in; it is not tried again");
        return;
    }
    Engine* e = &engine;
    r.notBefore = engine.frameAfter(error.retryAfter);
    r.timer.arm(engine, engine.frameAfter(r.delay.next(error.retryAfter)), [e] { tryAgain(*e); });
}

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
    sendSignIn(host());
}

void LeaderBoardsSetup::OnLoginSuccess(Engine& engine, std::string_view playerId) {
    engine.log().info("Congratulations, you made your first successful API call!");
    devicesBackendId(engine) = std::string(playerId);
    SignInRetry& r = signInRetry(engine);
    r.delay.reset();
    r.timer.cancel();
    r.waitingForInternet = false;
    // Signed in: the best times that could not be sent before go now, and those the service
    // queued are asked about.
    sendWaitingHighScores(engine, &DotAndTimeController::FailureCallback);
    // A leaderboard screen open since before shows the player's row now.
    if (LeaderBoardControllerNonGooglePlay* open = LeaderBoardControllerNonGooglePlay::open(engine))
        open->playerSignedIn(playerId);
}

void LeaderBoardsSetup::OnLoginFailure(Engine& engine, const BackendService::Error& error) {
    engine.log().warning("Something went wrong with your first API call.  :(");
    engine.log().error("Here's some debug information:");
    engine.log().error(error.report);
    tryAgainLater(engine, error);
}

std::string LeaderBoardsSetup::signInRetryText(Engine& engine) {
    SignInRetry* r = engine.context().find<SignInRetry>();
    if (!r) return "0";
    // A try that came due without the internet is due still: the replay finds it so.
    if (r->waitingForInternet && !r->timer.due())
        return std::to_string(r->delay.tries()) + " " + std::to_string(engine.frame());
    return retryStateText(r->delay, r->timer);
}

bool LeaderBoardsSetup::resumeSignInRetry(Engine& engine, std::string_view text) {
    std::optional<RetryState> s = parseRetryState(text);
    if (!s) return false;
    SignInRetry& r = signInRetry(engine);
    r.delay.setTries(s->tries);
    Engine* e = &engine;
    if (s->due) r.timer.arm(engine, *s->due, [e] { tryAgain(*e); });
    return true;
}

}  // namespace qv
