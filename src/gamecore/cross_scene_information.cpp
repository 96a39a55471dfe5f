/*
 * Keeps both values in one struct in the engine's context and returns references, so the header's
 * getters and setters share the same storage.
 */
#include "gamecore/cross_scene_information.hpp"

#include "platform/engine.hpp"

namespace qv {

namespace {
struct CrossSceneValues {
    std::optional<std::string> homeTimeText;
    bool fromGameScene = false;
};
}  // namespace

std::optional<std::string>& CrossSceneInformation::homeTimeText(Engine& engine) {
    return engine.context().get<CrossSceneValues>().homeTimeText;
}

bool& CrossSceneInformation::fromGameScene(Engine& engine) {
    return engine.context().get<CrossSceneValues>().fromGameScene;
}

}  // namespace qv
