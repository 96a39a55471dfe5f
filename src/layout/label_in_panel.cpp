#include "layout/label_in_panel.hpp"

#include <cmath>

#include "platform/game_object.hpp"
#include "platform/image.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_label.hpp"
#include "platform/transform.hpp"

namespace qv {

void LabelInPanel::start() {
    fit();
}

// Every frame: the panel's scaler fits it again whenever the window changes size.
void LabelInPanel::update() {
    fit();
}

namespace {

// The panel's width as drawn: its sprite's bounds, or its image stretched by its scale (an
// image that fills the view has no width of its own); 0 for neither.
float drawnWidth(GameObject& panel) {
    if (const SpriteRenderer* sprite = panel.sprite()) return sprite->boundsSize().x;
    if (const Image* image = panel.image(); image && !image->fullScreen)
        return image->size.x * std::fabs(panel.transform().localScale().x);
    return 0;
}

}  // namespace

void LabelInPanel::fit() {
    GameObject* p = panel.get();
    TextLabel* label = gameObject().text();
    const float width = p ? drawnWidth(*p) : 0;
    if (!label || width <= 0) return;
    label->maxWidth = widthShare * width;
    Vec3 at = transform().position();
    const float x = p->transform().position().x + centreShare * width;
    if (at.x != x) {
        at.x = x;
        transform().setPosition(at);
    }
}

}  // namespace qv
