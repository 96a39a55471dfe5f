/*
 * Applies the shared fit to its own transform; a 5:3 screen changes nothing.
 */
#include "game/tap_right_text_scaler.hpp"

#include "game/tutorial_label_scaling.hpp"
#include "platform/engine.hpp"

namespace qv {

void tapRightTextScaler::start() {
    fitTutorialLabel(engine().screen(), transform());
}

}  // namespace qv
