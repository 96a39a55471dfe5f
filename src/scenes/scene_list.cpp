#include "scenes/scene_list.hpp"

#include "scenes/boot_scene.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/home_scene.hpp"

namespace qv {

std::span<const SceneEntry> sceneList() {
    static const SceneEntry list[] = {
        {"boot", buildBootScene},
        {"home", buildHomeScene},
        {"game", buildGameScene},
    };
    return list;
}

}  // namespace qv
