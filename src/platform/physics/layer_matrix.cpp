#include "platform/physics/layer_matrix.hpp"

namespace qv::physics {

LayerMatrix::LayerMatrix() {
    rows_.fill(UINT32_MAX);
}

bool LayerMatrix::set(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) return false;
    // Both rows change so a lookup never depends on which body Box2D lists first.
    if (collide) {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    } else {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
    return true;
}

bool LayerMatrix::collides(int a, int b) const {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (rows_[a] >> b) & 1u;
}

}  // namespace qv::physics
