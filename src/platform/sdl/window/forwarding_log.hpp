#pragma once
#include "platform/services/log.hpp"

namespace qv::sdl {

// The log the window's services write to. The session's own log (which also puts every line
// in the trace) exists only once the session does, and the services are made before it, so
// lines go to stderr until the session's log is attached.
class ForwardingLog : public Log {
  public:
    void attach(Log* target) { target_ = target; }
    void write(LogLevel level, std::string_view text) override {
        if (target_)
            target_->write(level, text);
        else
            early_.write(level, text);
    }

  private:
    Log* target_ = nullptr;
    StderrLog early_;
};

}  // namespace qv::sdl
