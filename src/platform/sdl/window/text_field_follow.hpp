#pragma once
#include <optional>

#include "platform/sdl/window/input_mapping.hpp"

namespace qv {
class Engine;
}

namespace qv::sdl {

class Window;

// Text input follows the focused field: on while one has focus, with the input method's
// window placed at the field. The window and the page call it after each frame's steps; the
// answer is where the field is in window points (none while no field has focus), which the page
// also puts its own text field over.
std::optional<WindowRect> followTextField(Engine& engine, Window& window);

}  // namespace qv::sdl
