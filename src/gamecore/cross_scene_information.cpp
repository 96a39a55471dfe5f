/*
 * Defines the process-wide storage behind the accessors, initially without text and false.
 */
#include "gamecore/cross_scene_information.hpp"

namespace qv {

std::optional<std::string> CrossSceneInformation::homeTimeText;
bool CrossSceneInformation::fromGameScene = false;

}  // namespace qv
