#include "platform/sdl/window/frame_clock.hpp"

#include <cmath>

namespace qv::sdl {

FrameClock::FrameClock(int stepsPerSecond, int maxSteps)
    : step_(1.0 / (stepsPerSecond > 0 ? stepsPerSecond : 60)), maxSteps_(maxSteps) {}

void FrameClock::reset(double now) {
    next_ = now;
}

int FrameClock::due(double now) {
    if (now < next_) return 0;
    double behind = (now - next_) / step_;
    // A hair of slack, so a step that is due exactly now by the clock's own rounding counts.
    int n = int(std::floor(behind + 1e-9)) + 1;
    if (n > maxSteps_) {
        next_ = now + step_;
        return maxSteps_;
    }
    next_ += step_ * n;
    return n;
}

double FrameClock::untilNext(double now) const {
    return now >= next_ ? 0.0 : next_ - now;
}

}  // namespace qv::sdl
