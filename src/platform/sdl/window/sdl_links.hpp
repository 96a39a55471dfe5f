#pragma once
#include "platform/device_services.hpp"

namespace qv {
class Log;
class Trace;
}  // namespace qv

namespace qv::sdl {

// Opens links with the desktop's handler for them. SDL cannot tell whether one opened (it
// answers success even with no browser), so only a refusal is reported.
class SdlLinks : public LinkService {
  public:
    explicit SdlLinks(Log& log) : log_(log) {}
    void setTrace(Trace* trace) { trace_ = trace; }
    void open(std::string_view url) override;

  private:
    Log& log_;
    Trace* trace_ = nullptr;
};

}  // namespace qv::sdl
