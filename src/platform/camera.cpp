/*
 * Converts between pixels and world units with one scale for both axes, taken from the screen's
 * height: 1080 pixels at orthographicSize 3.6 give 150 pixels per unit. The height must not be
 * zero, and z passes through unchanged.
 */
#include "platform/camera.hpp"

namespace qv {

float Camera::halfWidth() const {
    return orthographicSize * float(screen_->width) / float(screen_->height);
}

Vec3 Camera::screenToWorld(Vec3 s) const {
    float unitsPerPixel = 2.0f * orthographicSize / float(screen_->height);
    return {position.x + (s.x - 0.5f * float(screen_->width)) * unitsPerPixel,
            position.y + (s.y - 0.5f * float(screen_->height)) * unitsPerPixel, s.z};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    float pixelsPerUnit = float(screen_->height) / (2.0f * orthographicSize);
    return {(w.x - position.x) * pixelsPerUnit + 0.5f * float(screen_->width),
            (w.y - position.y) * pixelsPerUnit + 0.5f * float(screen_->height), w.z};
}

}  // namespace qv
