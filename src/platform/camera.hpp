#pragma once
#include "platform/math.hpp"

namespace qv {

// The screen in pixels. Screen points have their origin at the bottom-left corner and y up.
struct Screen {
    int width = 1920;
    int height = 1080;
};

// An orthographic camera centred on `position` that always shows 2 x orthographicSize world units
// of height (7.2 by default); the width follows the screen's aspect ratio.
class Camera {
  public:
    explicit Camera(const Screen& screen) : screen_(&screen) {}
    float orthographicSize = 3.6f;
    Vec3 position{};

    Vec3 screenToWorld(Vec3 screenPoint) const;
    Vec3 worldToScreen(Vec3 worldPoint) const;
    float halfWidth() const;
    float halfHeight() const { return orthographicSize; }
    const Screen& screen() const { return *screen_; }

  private:
    const Screen* screen_;
};

}  // namespace qv
