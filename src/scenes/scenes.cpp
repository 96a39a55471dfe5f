/*
 * Feeds one scene list to the engine and answers name questions from that same list, so
 * registration, the opening scene and the error text agree. Registration also fills the engine's
 * kept retries.
 */
#include "scenes/scenes.hpp"

#include "game/dot_and_time_controller.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "gamecore/retry_timer.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_driver.hpp"
#include "scenes/scene_list.hpp"

namespace qv {

void registerScenes(Engine& engine) {
    for (const SceneEntry& e : sceneList()) engine.registerScene(e.name, e.build);
    // The leaderboard's tries that wait on the game's clock go with each game's recording, so
    // its replay makes them in the same steps.
    std::vector<KeptRetry>& kept = keptRetries(engine);
    // Emptied first, so registering again on the same engine does not list a retry twice.
    kept.clear();
    kept.push_back({signInRetryName, &LeaderBoardsSetup::signInRetryText,
                    &LeaderBoardsSetup::resumeSignInRetry});
    // The lambda supplies the failure callback, which the saved text does not carry.
    kept.push_back({highScoreRetryName, &highScoreRetryText, [](Engine& e, std::string_view text) {
                        return resumeHighScoreRetry(e, text,
                                                    &DotAndTimeController::FailureCallback);
                    }});
}

std::string_view firstScene() {
    // Without a "boot" entry the first listed scene opens; an empty list gives an empty view.
    for (const SceneEntry& e : sceneList())
        if (e.name == "boot") return e.name;
    return sceneList().empty() ? std::string_view() : sceneList().front().name;
}

std::string sceneNames() {
    std::string out;
    for (const SceneEntry& e : sceneList()) {
        if (!out.empty()) out += ", ";
        out += e.name;
    }
    return out;
}

}  // namespace qv
