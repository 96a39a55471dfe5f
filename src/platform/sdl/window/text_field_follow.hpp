#pragma once

namespace qv {
class Engine;
}

namespace qv::sdl {

class Window;

// Text input follows the focused field: on while one has focus, with the input method's
// window placed at the field. The window and the page call it after each frame's steps.
void followTextField(Engine& engine, Window& window);

}  // namespace qv::sdl
