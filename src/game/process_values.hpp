#pragma once

namespace qv {

// Puts every value that lives for the whole process back to what a fresh process starts with:
// the cross-scene texts and flags, the boot scene's installer and network permission, the
// tutorial state, the fade of the last game scene and the star field's pools, and those of the
// folders above (which register themselves with ProcessValueResets).
void resetProcessValues();

}  // namespace qv
