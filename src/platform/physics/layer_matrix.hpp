#pragma once
#include <array>
#include <cstdint>

namespace qv::physics {

// Which layers meet which: a symmetric 32 x 32 table of bits, all pairs meeting until told
// otherwise. Out of range layers meet nothing, so a bad index silences a body instead of
// letting it hit everything.
class LayerMatrix {
  public:
    static constexpr int layerCount = 32;

    LayerMatrix();
    static bool validLayer(int layer) { return layer >= 0 && layer < layerCount; }
    // Returns false (and changes nothing) when either layer is out of range.
    bool set(int a, int b, bool collide);
    bool collides(int a, int b) const;

  private:
    std::array<std::uint32_t, layerCount> rows_;
};

}  // namespace qv::physics
