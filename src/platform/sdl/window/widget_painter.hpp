#pragma once

struct SDL_Renderer;

namespace qv {
class Camera;
class Dropdown;
class InputField;
class VertexCanvas;
}  // namespace qv

namespace qv::sdl {

class LabelPainter;

// Draws the two widgets the menus use: a dropdown (its closed box, and the option rows while
// open) and a one-line text field with its placeholder and caret.
class WidgetPainter {
  public:
    WidgetPainter(SDL_Renderer* renderer, VertexCanvas& canvas, LabelPainter& labels);

    void paintDropdown(const Dropdown& dropdown, const Camera& camera);
    // The open list, drawn after everything else so it lies over the rest of the screen.
    void paintDropdownRows(const Dropdown& dropdown, const Camera& camera);
    void paintInputField(const InputField& field, const Camera& camera, double time);

  private:
    SDL_Renderer* renderer_;
    VertexCanvas& canvas_;
    LabelPainter& labels_;
};

}  // namespace qv::sdl
