#pragma once
#include "platform/behaviour.hpp"

namespace qv {

// Fits the tutorial's left instruction label to the screen's aspect ratio, once, when it is
// first enabled.
class tapLeftTextScaler : public Behaviour {
  public:
    void start() override;
};

}  // namespace qv
