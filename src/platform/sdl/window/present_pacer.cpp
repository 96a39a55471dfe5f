#include "platform/sdl/window/present_pacer.hpp"

namespace qv::sdl {

namespace {
// A frame that comes this share of a period early still counts as on time.
constexpr double earlySlack = 0.25;
}  // namespace

void PresentPacer::setRate(int framesPerSecond) {
    if (framesPerSecond == rate_) return;
    rate_ = framesPerSecond;
    period_ = rate_ > 0 ? 1.0 / rate_ : 0;
    next_ = -1e300;
}

bool PresentPacer::due(double now) const {
    return rate_ <= 0 || now >= next_ - earlySlack * period_;
}

void PresentPacer::presented(double now) {
    if (rate_ <= 0) return;
    next_ += period_;
    // Far behind (a stall, the first frame): the schedule starts again from now instead of
    // showing a burst of frames to catch up.
    if (next_ < now - period_ * (1 - earlySlack)) next_ = now + period_;
}

}  // namespace qv::sdl
