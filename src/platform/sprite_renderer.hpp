#pragma once
#include "platform/content_id.hpp"
#include "platform/math.hpp"

namespace qv {

class GameObject;

// Draws one vector picture for its object. `picture` is the game's id of what the front-end
// draws; `size` is the picture's extent in world units at scale 1.
class SpriteRenderer {
  public:
    PictureId picture;
    Color color{};
    // Higher orders draw on top and take taps first.
    int sortingOrder = 0;

    bool enabled() const { return enabled_; }
    // Both change what the camera sees, so the scene looks at the sprite again.
    void setEnabled(bool on);
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

    // World-space size of the axis-aligned box around the rotated, scaled picture.
    Vec2 boundsSize() const;
    // Centre of those bounds (the object's position).
    Vec2 boundsCenter() const;

    GameObject& gameObject() const { return *owner_; }

    // Engine side: visibility bookkeeping for onBecameInvisible.
    bool wasVisible = false;
    void attach(GameObject* owner) { owner_ = owner; }

  private:
    GameObject* owner_ = nullptr;
    Vec2 size_{1, 1};
    bool enabled_ = true;
};

}  // namespace qv
