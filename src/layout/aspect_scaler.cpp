/*
 * Fits an element to the screen by running its rule on the scale and position read at start, so
 * repeated resizes do not compound. Each fit records what it applied, and the next one measures
 * the game's own changes against that record.
 */
#include "layout/aspect_scaler.hpp"

#include "platform/engine.hpp"
#include "platform/transform.hpp"

namespace qv {

void AspectScaler::start() {
    authoredScale_ = appliedScale_ = transform().localScale();
    authoredPosition_ = appliedPosition_ = transform().position();
    apply();
}

void AspectScaler::update() {
    const Screen& s = engine().screen();
    // A refused fit leaves appliedFor_ alone, so it is tried again on later updates.
    if (s.width != appliedFor_.width || s.height != appliedFor_.height) apply();
}

void AspectScaler::apply() {
    const Screen screen = engine().screen();
    Vec3 scale = authoredScale_, position = authoredPosition_;
    if (!applyAspectRule(rule_, screen, scale, position)) return;
    Transform& t = transform();
    // What the game did to the element since the last fit stays on top of the new fit.
    Vec3 movedBy = t.position() - appliedPosition_;
    // Kept as a difference: applied 1, now 0.9, new fit 1.2 gives 1.1.
    Vec3 scaledBy = t.localScale() - appliedScale_;
    if (scale.x != appliedScale_.x || scale.y != appliedScale_.y || scale.z != appliedScale_.z ||
        scaledBy.x != 0 || scaledBy.y != 0 || scaledBy.z != 0)
        t.setLocalScale(scale + scaledBy);
    if (position.x != appliedPosition_.x || position.y != appliedPosition_.y ||
        position.z != appliedPosition_.z)
        t.setPosition(position + movedBy);
    appliedScale_ = scale;
    appliedPosition_ = position;
    appliedFor_ = screen;
}

}  // namespace qv
