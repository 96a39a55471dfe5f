#pragma once
#include <cstdint>
#include <vector>

namespace qv::synth {

// The studio jingle under the logo: a D major chord sung by synthetic voices whose mouths open
// from "oo" to "ah", over a soft sub and a bell glint, in a warm room.
std::vector<std::int16_t> bootVoice();

}  // namespace qv::synth
