#pragma once
#include "platform/behaviour.hpp"

namespace qv {

// Fits the tutorial's right instruction label as the left one is fitted, so that the two labels
// stay level and of one size on every screen shape.
class tapRightTextScaler : public Behaviour {
  public:
    void start() override;
};

}  // namespace qv
