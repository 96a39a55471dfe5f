#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The display-name entry field: as wide as the screen against 5:3, a fifth of the way
// toward the edge it grows to.
class inputNameScaler : public AspectScaler {
  public:
    inputNameScaler() : AspectScaler(aspect_rules::inputNameScaler) {}
};

}  // namespace qv
