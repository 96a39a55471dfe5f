#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// Sprites that move or must keep their shape: both axes go halfway from 1 toward the
// screen's width against 16:9; the position stays.
class kineticSpriteScaler : public AspectScaler {
  public:
    kineticSpriteScaler() : AspectScaler(aspect_rules::kineticSpriteScaler) {}
};

}  // namespace qv
