#include "platform/sdl/window/object_ages.hpp"

#include "platform/game_object.hpp"

namespace qv::sdl {

float ObjectAges::age(const GameObject& object, double now) {
    ObjectHandle h = object.handle();
    if (h.slot == UINT32_MAX) return 0;
    // Slots are reused by the object table, so the table only grows while scenes are built.
    if (h.slot >= slots_.size()) slots_.resize(std::size_t(h.slot) + 1);
    Slot& s = slots_[h.slot];
    if (s.generation != h.generation || s.lastFrame + 1 != frame_) {
        s.generation = h.generation;
        s.since = now;
    }
    s.lastFrame = frame_;
    return float(now - s.since);
}

}  // namespace qv::sdl
