#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class TextLabel;

// The home screen's best time, exactly as stored: whole seconds, no unit.
class BestNum : public Behaviour {
  public:
    TextLabel* bestText = nullptr;

    // A fresh install has no best yet: it gets "0", so every later reader finds the key.
    void start() override;
};

}  // namespace qv
