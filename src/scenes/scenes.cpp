/*
 * Works from the scene table alone, so a scene added there is registered and named in messages
 * with no change here.
 */
#include "scenes/scenes.hpp"

#include "platform/engine.hpp"
#include "platform/headless/input_driver.hpp"
#include "scenes/scene_list.hpp"

namespace qv {

void registerScenes(Engine& engine) {
    for (const SceneEntry& e : sceneList()) engine.registerScene(e.name, e.build);
}

std::string_view firstScene() {
    for (const SceneEntry& e : sceneList())
        if (e.name == "boot") return e.name;
    // Without a "boot" entry the first one listed opens; an empty table gives an empty name.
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
