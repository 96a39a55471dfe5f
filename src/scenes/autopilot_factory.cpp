#include "platform/headless/input_driver.hpp"
#include "scenes/scenes.hpp"

namespace qv {

std::unique_ptr<InputDriver> makeAutopilot() { return nullptr; }

}  // namespace qv
