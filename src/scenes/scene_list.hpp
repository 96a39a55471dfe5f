#pragma once
#include <span>
#include <string_view>

#include "platform/engine.hpp"

namespace qv {

struct SceneEntry {
    std::string_view name;
    SceneBuilder build;
};

// Every scene of the game, by name.
std::span<const SceneEntry> sceneList();

}  // namespace qv
