#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The tutorial's left instruction label: flatter on wide screens and taller on narrow ones
// (against 5:3), further from the middle on wide screens and nearer it on narrow ones.
class tapLeftTextScaler : public AspectScaler {
  public:
    tapLeftTextScaler() : AspectScaler(aspect_rules::tapLeftTextScaler) {}
};

}  // namespace qv
