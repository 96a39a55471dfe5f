#pragma once
#include "platform/device_services.hpp"

namespace qv {
class Trace;
}

namespace qv::sdl {

// The desktop display. The asked frame rate paces how often the window shows a drawn frame;
// the steps of the game keep their own fixed rate whatever the game asks for.
class SdlDisplay : public DisplayService {
  public:
    void setTrace(Trace* trace) { trace_ = trace; }
    void setTargetFrameRate(int fps) override;
    void setNeverSleep(bool never) override;
    void setOrientation(Orientation o) override;
    int targetFrameRate() const { return targetFrameRate_; }
    bool neverSleep() const { return neverSleep_; }

  private:
    Trace* trace_ = nullptr;
    int targetFrameRate_ = -1;
    bool neverSleep_ = false;
};

}  // namespace qv::sdl
