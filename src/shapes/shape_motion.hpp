#pragma once
#include "platform/transform.hpp"

namespace qv {

// The game's absolute value: v when v > 0, else -v (so -0 reads as 0).
inline float absolute(float v) {
    return v > 0 ? v : -v;
}

// One frame of a shape on its straight line: moves it by the frame's step in the play plane (a
// flight, so a swept collider would cover it; z is pulled back onto the plane) and turns it by
// the spin every shape has, 600 degrees a second clockwise on screen.
inline void stepAndSpin(Transform& t, float xdisplacement, float ydisplacement, float dt) {
    Vec3 p = t.position();
    t.translate({xdisplacement, ydisplacement, -p.z});
    t.rotate(dt * -600.0f);
}

}  // namespace qv
