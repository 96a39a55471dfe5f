#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// Fixed sprites laid out on a 16:9 screen: stretched and moved along x by the screen's width
// against 16:9 (the same rule as the general interface elements).
class staticSpriteScalerAndPositioner : public AspectScaler {
  public:
    staticSpriteScalerAndPositioner()
        : AspectScaler(aspect_rules::staticSpriteScalerAndPositioner) {}
};

}  // namespace qv
