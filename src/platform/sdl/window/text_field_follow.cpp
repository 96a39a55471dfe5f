#include "platform/sdl/window/text_field_follow.hpp"

#include "platform/engine.hpp"
#include "platform/input_field.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/window/sdl_window.hpp"

namespace qv::sdl {

std::optional<WindowRect> followTextField(Engine& engine, Window& window) {
    InputField* field = engine.scene() ? engine.scene()->focusedField() : nullptr;
    if (!field) {
        window.setTextInput(std::nullopt);
        return std::nullopt;
    }
    const Camera& camera = engine.scene()->mainCamera();
    Vec3 c = camera.worldToScreen(field->gameObject().transform().position());
    float ppu = float(camera.screen().height) / (2.0f * camera.orthographicSize);
    Vec2 size{field->size.x * ppu, field->size.y * ppu};
    WindowMetrics m = window.metrics();
    // The camera's screen is the view; with bars around it (a letterboxed window or page) the
    // field lies that far into the drawable.
    Vec2 bottomLeft{c.x - size.x * 0.5f, c.y - size.y * 0.5f};
    if (const auto& view = window.viewport())
        bottomLeft = viewToDrawable(bottomLeft, *view, m.drawableHeight);
    WindowRect rect = screenToWindow(bottomLeft, size, m);
    window.setTextInput(rect);
    return rect;
}

}  // namespace qv::sdl
