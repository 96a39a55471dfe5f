/*
 * Fits its label once at start; fitTutorialLabel multiplies the current scale, so repeats would
 * compound.
 */
#include "game/tap_left_text_scaler.hpp"

#include "game/tutorial_label_scaling.hpp"
#include "platform/engine.hpp"

namespace qv {

void tapLeftTextScaler::start() {
    fitTutorialLabel(engine().screen(), transform());
}

}  // namespace qv
