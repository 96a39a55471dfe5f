#include "scenes/scene_list.hpp"

namespace qv {

std::span<const SceneEntry> sceneList() { return {}; }

}  // namespace qv
