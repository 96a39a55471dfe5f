#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::synth {

// Renders one of the game's sound effects (the names of `qv::clips`, except the songs) as
// 48 kHz stereo interleaved int16. An unknown name gives an empty vector. The same name always
// gives the same samples.
std::vector<std::int16_t> renderEffect(std::string_view clip);

}  // namespace qv::synth
