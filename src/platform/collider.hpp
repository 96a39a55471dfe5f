#pragma once
#include <cstdint>

#include "platform/math.hpp"

namespace qv {

class GameObject;

// A 2D trigger collider: a circle or a box in the object's own axes (scaled by its local scale).
// Every collider is a trigger: it reports the start of a contact and stops nothing. A swept
// collider covers the whole way it flew since the last physics step, so a fast body cannot jump
// over a small one between two frames.
class Collider2D {
  public:
    enum class Kind { Circle, Box };
    Kind kind = Kind::Box;
    float radius = 0.5f;  // circle
    Vec2 size{1, 1};      // box, full width and height
    Vec2 offset{};
    bool swept = false;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isBox() const { return kind == Kind::Box; }

    GameObject& gameObject() const { return *owner_; }

    // Engine side.
    void attach(GameObject* owner) { owner_ = owner; }
    std::uint32_t bodyId = UINT32_MAX;
    bool shapeDirty = true;
    bool inWorld = false;
    // On a layer that meets no layer: only taps can find it, so it stays out of the physics
    // world and taps test its shape directly. Decided again (classified false) when its layer
    // or the scene's collision matrix changes.
    bool tapOnly = false;
    bool classified = false;
    // Whether a world point lies inside the collider, for tap-only colliders.
    bool contains(Vec2 worldPoint) const;

  private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
};

}  // namespace qv
