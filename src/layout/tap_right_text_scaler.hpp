#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The tutorial's right instruction label, fitted as the left one is so the two stay level.
class tapRightTextScaler : public AspectScaler {
  public:
    tapRightTextScaler() : AspectScaler(aspect_rules::tapRightTextScaler) {}
};

}  // namespace qv
