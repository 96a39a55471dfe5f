#pragma once

namespace qv::sdl {

// Paces the fixed steps of the game against the real clock. Each display frame asks how
// many steps are due; a machine that fell behind gets at most `maxSteps` before it draws and
// the rest of the backlog is dropped, so a stall pauses the game instead of fast-forwarding
// it. Steps follow the clock, not the display: a 144 Hz display still gets 60 steps a second.
class FrameClock {
  public:
    explicit FrameClock(int stepsPerSecond, int maxSteps = 4);

    // Starts counting from `now` (seconds): the first step is due at once.
    void reset(double now);
    // The steps to run now; the clock assumes they run.
    int due(double now);
    // Seconds until the next step is due (0 when one is due already).
    double untilNext(double now) const;
    double stepLength() const { return step_; }

  private:
    double step_;
    int maxSteps_;
    double next_ = 0;
};

}  // namespace qv::sdl
