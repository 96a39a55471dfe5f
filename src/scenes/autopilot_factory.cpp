/*
 * Creates the autopilot as an InputDriver that the caller owns.
 */
#include "autopilot/autopilot.hpp"
#include "scenes/scenes.hpp"

namespace qv {

std::unique_ptr<InputDriver> makeAutopilot() {
    return std::make_unique<Autopilot>();
}

}  // namespace qv
