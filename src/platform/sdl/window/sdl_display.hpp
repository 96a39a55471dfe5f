#pragma once
#include "platform/device_services.hpp"

namespace qv {
class Trace;
}

namespace qv::sdl {

// The desktop display. The window's step rate stays fixed whatever the game asks for (a
// frame of the game is one step); the asked rate is kept for whoever wants to know it.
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
