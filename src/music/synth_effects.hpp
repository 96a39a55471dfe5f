#pragma once
#include <cstdint>
#include <vector>

#include "platform/content_id.hpp"

namespace qv::synth {

// Renders one of the game's sound effects (the names of `qv::clips`, except the songs) as
// 48 kHz stereo interleaved int16. An id without an effect gives an empty vector. The same id
// always gives the same samples.
std::vector<std::int16_t> renderEffect(ClipId clip);

}  // namespace qv::synth
