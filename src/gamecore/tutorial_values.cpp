/*
 * Keeps both tutorial values in one struct in the engine's context; the accessors return
 * references into it, so a write through one is seen by later readers.
 */
#include "gamecore/tutorial_values.hpp"

#include "platform/engine.hpp"

namespace qv {

namespace {
struct TutorialValues {
    bool tapped = TutorialStart::tapped;
    float timeUntilHowToPlayClicked = TutorialStart::timeUntilHowToPlayClicked;
};
}  // namespace

bool& HowToPlayValues::tapped(Engine& engine) {
    return engine.context().get<TutorialValues>().tapped;
}

float& DotAndTimeControllerValues::timeUntilHowToPlayClicked(Engine& engine) {
    return engine.context().get<TutorialValues>().timeUntilHowToPlayClicked;
}

}  // namespace qv
