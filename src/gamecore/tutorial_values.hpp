#pragma once

namespace qv {

// The tutorial's process-wide values, kept below the folders that read them (the game clock,
// the shapes, the dot, the spawner). The game knows them by their owners' names,
// `HowToPlay::tapped` and `DotAndTimeController::timeUntilHowToPlayClicked`: those classes
// derive from these holders.
struct HowToPlayValues {
    // Set by the tutorial tap and never cleared for the rest of the process.
    static inline bool tapped = false;
};

struct DotAndTimeControllerValues {
    // Scene time of the tutorial tap on a first play; until then it is far in the future, so
    // every game time is about -100000 before the tap.
    static inline float timeUntilHowToPlayClicked = 100000.0f;
};

}  // namespace qv
