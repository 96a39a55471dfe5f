#pragma once
#include "platform/device_services.hpp"

namespace qv {
class Log;
class Trace;
}  // namespace qv

namespace qv::web {

// Opens links in a new tab. The new page gets no handle back to the game's page (noopener),
// and only web addresses are opened.
class WebLinks : public LinkService {
  public:
    explicit WebLinks(Log& log) : log_(log) {}
    void setTrace(Trace* trace) { trace_ = trace; }
    void open(std::string_view url) override;

  private:
    Log& log_;
    Trace* trace_ = nullptr;
};

}  // namespace qv::web
