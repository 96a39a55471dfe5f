#include "game/tutorial_label_scaling.hpp"

#include "platform/camera.hpp"
#include "platform/transform.hpp"

namespace qv {

void fitTutorialLabel(const Screen& screen, Transform& label) {
    const double r = double(screen.width) / double(screen.height);
    const double reference = 5.0 / 3.0;
    const double g = r / reference;
    const double h = 1.0 / g;

    Vec3 scale = label.localScale();
    scale.y = float(h * double(scale.y));
    label.setLocalScale(scale);

    // A screen of exactly the reference shape keeps the label where it was laid out.
    if (r == reference) return;
    Vec3 p = label.position();
    const double f = r > reference ? 2.0 - h : 1.0 - (h - 1.0) / 6.0;
    p.y = float(f * double(p.y));
    label.setPosition(p);
}

}  // namespace qv
