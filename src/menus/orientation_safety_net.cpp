/*
 * Keeps the owed second turn in the engine's context, where it outlives a scene reload:
 * focusChanged stores it through owed, and takeOverOwedTurn collects the remaining delay through
 * claimOwedTurn.
 */
#include "menus/orientation_safety_net.hpp"

#include "platform/device_services.hpp"

namespace qv {

namespace {
struct OwedTurnValue {
    std::optional<OrientationSafetyNet::OwedTurn> turn;
};
}  // namespace

std::optional<OrientationSafetyNet::OwedTurn>& OrientationSafetyNet::owed(Engine& engine) {
    return engine.context().get<OwedTurnValue>().turn;
}

void OrientationSafetyNet::forceLandscapeLeft(Engine& engine) {
    engine.services().display->setOrientation(DisplayService::Orientation::LandscapeLeft);
}

std::optional<float> OrientationSafetyNet::claimOwedTurn(Engine& engine,
                                                         std::string_view sceneName) {
    std::optional<OwedTurn>& owedTurn = owed(engine);
    if (!owedTurn) return std::nullopt;
    OwedTurn turn = *owedTurn;
    owedTurn.reset();
    if (turn.scene != sceneName) return std::nullopt;
    // A turn due at 5.1 s and claimed at 5.04 s leaves about 0.06 s.
    double left = turn.due - engine.time();
    if (left < 0) return std::nullopt;
    return float(left);
}

}  // namespace qv
