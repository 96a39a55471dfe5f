#pragma once
#include <cstdint>
#include <vector>

namespace qv {
class GameObject;
}

namespace qv::sdl {

// How long each drawn object has been showing, for pictures that animate over their life
// (a burst that lasts a moment). An object's age starts again whenever it reappears after
// a drawn frame without it, as pooled objects do each time they are taken from the pool.
class ObjectAges {
  public:
    ObjectAges() { slots_.reserve(4096); }
    // Call once before the objects of a drawn frame.
    void beginFrame() { ++frame_; }
    // Seconds since the object first appeared in an unbroken run of drawn frames.
    float age(const GameObject& object, double now);

  private:
    struct Slot {
        std::uint32_t generation = 0;
        std::uint64_t lastFrame = 0;
        double since = 0;
    };
    std::vector<Slot> slots_;
    std::uint64_t frame_ = 1;
};

}  // namespace qv::sdl
