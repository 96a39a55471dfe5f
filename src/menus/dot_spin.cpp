/*
 * Turns the object by speed times frame time: -600 degrees a second over 0.02 s is -12 degrees.
 */
#include "menus/dot_spin.hpp"

#include "platform/engine.hpp"
#include "platform/transform.hpp"

namespace qv {

void DotSpin::update() {
    transform().rotate(degreesPerSecond * engine().deltaTime());
}

}  // namespace qv
