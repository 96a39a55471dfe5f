#pragma once

namespace qv {

class Engine;

// Something that plays: it looks at the scene before each step and queues input, as a player's
// hand would (the autopilot does this).
class InputDriver {
  public:
    virtual ~InputDriver() = default;
    virtual void beforeStep(Engine& engine) = 0;
};

}  // namespace qv
