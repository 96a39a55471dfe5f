#pragma once

namespace qv {

// How the process-wide values of the folders above the game (the leaderboard's) start over.
// Each registers its own reset where it defines its values, so whatever links them also gets
// them reset by resetProcessValues().
class ProcessValueResets {
  public:
    using Reset = void (*)();
    // Returns true, for use as a static initializer.
    static bool add(Reset reset);
    static void runAll();
};

}  // namespace qv
