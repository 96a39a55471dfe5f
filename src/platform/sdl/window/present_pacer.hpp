#pragma once

namespace qv::sdl {

// How often the window shows a drawn frame: at most the game's target frame rate, on a
// schedule rather than by the gap since the last one, so steps arriving a hair early at the
// same rate do not halve it. The steps keep their own rate (FrameClock); a step that comes
// while no frame is due runs undrawn.
class PresentPacer {
  public:
    // Frames a second; 0 or less shows every drawn batch of steps.
    void setRate(int framesPerSecond);
    int rate() const { return rate_; }
    // Whether a frame may be shown at `now` (seconds).
    bool due(double now) const;
    // A frame was shown at `now`.
    void presented(double now);

  private:
    int rate_ = 0;
    double period_ = 0;
    double next_ = -1e300;
};

}  // namespace qv::sdl
