/*
 * Keeps the single table that pairs each scene's name with its builder.
 */
#include "scenes/scene_list.hpp"

#include "scenes/boot_scene.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "scenes/song_choice_scene.hpp"

namespace qv {

std::span<const SceneEntry> sceneList() {
    // Static because the returned span only points at the array, which must outlive the call.
    static const SceneEntry list[] = {
        {"boot", buildBootScene},
        {"home", buildHomeScene},
        {"game", buildGameScene},
        {"songChoice", buildSongChoiceScene},
        {"leaderboard", buildLeaderboardScene},
    };
    return list;
}

}  // namespace qv
