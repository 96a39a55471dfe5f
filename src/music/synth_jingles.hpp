#pragma once
#include <cstdint>
#include <vector>

namespace qv::synth {

// The rising reward for a medal: 0 bronze, 1 silver, 2 gold. Each tier climbs higher, shines
// brighter and lasts longer than the one below.
std::vector<std::int16_t> medalJingle(int tier);

// The falling minor phrase when the dot is hit.
std::vector<std::int16_t> gameOverSting();

}  // namespace qv::synth
