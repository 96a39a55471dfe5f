#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The page-number entry field: as wide, against 5:3, as the screen is.
class inputFieldScaler : public AspectScaler {
  public:
    inputFieldScaler() : AspectScaler(aspect_rules::inputFieldScaler) {}
};

}  // namespace qv
