#include "music/synth_waves.hpp"

#include <array>
#include <cmath>

namespace qv::synth {

namespace {

constexpr int kTableSize = 4096;

struct SineTable {
    std::array<float, kTableSize + 1> values;
    SineTable() {
        for (int i = 0; i <= kTableSize; ++i) {
            values[std::size_t(i)] = float(std::sin(2.0 * 3.14159265358979323846 * i / kTableSize));
        }
    }
};

const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

}  // namespace

float sine(float phase) {
    phase -= std::floor(phase);
    float position = phase * kTableSize;
    int index = int(position);
    if (index >= kTableSize) index = kTableSize - 1;
    float fraction = position - float(index);
    const auto& values = sineTable().values;
    float a = values[std::size_t(index)];
    return a + (values[std::size_t(index) + 1] - a) * fraction;
}

}  // namespace qv::synth
