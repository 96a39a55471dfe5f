#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class Engine;
class InputDriver;

// Registers every scene of the game with the engine.
void registerScenes(Engine& engine);
// The scene the app opens first.
std::string_view firstScene();
// "boot, home, game, ..." for error messages.
std::string sceneNames();
// The autopilot behind --autoplay, or null when the build has none.
std::unique_ptr<InputDriver> makeAutopilot();

}  // namespace qv
