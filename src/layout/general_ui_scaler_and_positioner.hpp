#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// Interface elements laid out on a 16:9 screen: stretched and moved along x by the screen's
// width against 16:9, so they keep their share of the width.
class generalUIScalerAndPositioner : public AspectScaler {
  public:
    generalUIScalerAndPositioner() : AspectScaler(aspect_rules::generalUIScalerAndPositioner) {}
};

}  // namespace qv
