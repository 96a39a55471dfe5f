/*
 * Forces landscape left and hands a scene the seconds left on a turn still owed to it.
 */
#include "menus/orientation_safety_net.hpp"

#include "platform/device_services.hpp"

namespace qv {

std::optional<OrientationSafetyNet::OwedTurn> OrientationSafetyNet::owed;

void OrientationSafetyNet::forceLandscapeLeft(Engine& engine) {
    engine.services().display->setOrientation(DisplayService::Orientation::LandscapeLeft);
}

std::optional<float> OrientationSafetyNet::claimOwedTurn(Engine& engine,
                                                         std::string_view sceneName) {
    if (!owed) return std::nullopt;
    OwedTurn turn = *owed;
    // Cleared before the checks, so a turn for another scene or one overdue is dropped. Due at
    // 12.5 and claimed at 12.0, it gives 0.5.
    owed.reset();
    if (turn.scene != sceneName) return std::nullopt;
    double left = turn.due - engine.time();
    if (left < 0) return std::nullopt;
    return float(left);
}

}  // namespace qv
