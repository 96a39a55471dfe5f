#pragma once

namespace qv {

class Engine;

// The tutorial's values, which last for an engine's whole run (a new engine starts as a new
// process did), kept below the folders that read them (the game clock, the shapes, the dot,
// the spawner). The game knows them by their owners' names, `HowToPlay::tapped` and
// `DotAndTimeController::timeUntilHowToPlayClicked`: those classes derive from these holders.
struct HowToPlayValues {
    // Set by the tutorial tap and never cleared for the rest of the run; false at first.
    static bool& tapped(Engine& engine);
};

// What a new run starts the tutorial's values with.
struct TutorialStart {
    static constexpr bool tapped = false;
    // Far in the future: every game time is about -100000 s before the tap.
    static constexpr float timeUntilHowToPlayClicked = 100000.0f;
};

struct DotAndTimeControllerValues {
    // Scene time of the tutorial tap on a first play; until then it is far in the future
    // (100000 s), so every game time is about -100000 before the tap.
    static float& timeUntilHowToPlayClicked(Engine& engine);
};

}  // namespace qv
