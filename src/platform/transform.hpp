#pragma once
#include "platform/math.hpp"

namespace qv {

class GameObject;

// Position, rotation about the axis into the screen, and local scale of one object. The scenes
// are flat: there is no parent-child hierarchy, so local and world values are the same.
//
// Physics reads two kinds of motion from here: `translate` is flight (a swept collider covers
// the whole way since the last physics step), while `setPosition`, `setRotation` and
// `rotateAround` are jumps (pools parking and unparking objects), which sweep nothing.
class Transform {
  public:
    Vec3 position() const { return position_; }
    void setPosition(Vec3 p) {
        position_ = p;
        jumped();
    }
    // Degrees, counter-clockwise as seen by the camera.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) {
        rotation_ = wrapDegrees(degrees);
        jumped();
    }
    // Turns about the object's own forward axis; a pure spin does not move the collider's centre.
    void rotate(float degrees) {
        rotation_ = wrapDegrees(rotation_ + degrees);
        moved();
    }
    // Turns the object about a world point (position and rotation both change).
    void rotateAround(Vec3 point, float degrees) {
        Vec2 d = rotateVector({position_.x - point.x, position_.y - point.y}, degrees);
        position_ = {point.x + d.x, point.y + d.y, position_.z};
        rotation_ = wrapDegrees(rotation_ + degrees);
        jumped();
    }
    // Moves by `v` in world axes.
    void translate(Vec3 v) {
        position_ = position_ + v;
        moved();
    }
    // Moves by `v` given in the object's own axes.
    void translateSelf(Vec3 v) {
        Vec2 w = rotateVector({v.x, v.y}, rotation_);
        translate({w.x, w.y, v.z});
    }
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s) {
        scale_ = s;
        moved();
    }

    // Engine side: what the physics step needs to know.
    bool changedSinceSync() const { return changed_; }
    bool jumpedSinceSync() const { return jumped_; }
    Vec3 sweepStart() const { return sweepStart_; }
    float sweepStartRotation() const { return sweepStartRotation_; }
    void markSynced() {
        changed_ = jumped_ = false;
        sweepStart_ = position_;
        sweepStartRotation_ = rotation_;
    }
    // The object this transform belongs to hears of every change, so that the scene looks again
    // only at objects that moved (bodies to place, sprites whose view may have changed). Until
    // `listAgain`, the object is on each of its scene's lists already and is not told.
    void attach(GameObject* owner) { owner_ = owner; }
    void listAgain() { listed_ = false; }
    void markListed() { listed_ = true; }

  private:
    void moved() {
        changed_ = true;
        if (!listed_ && owner_) tellOwner();
    }
    void jumped() {
        jumped_ = true;
        sweepStart_ = position_;
        sweepStartRotation_ = rotation_;
        moved();
    }
    void tellOwner();

    Vec3 position_{};
    float rotation_ = 0;
    Vec3 scale_{1, 1, 1};
    bool changed_ = true;
    bool jumped_ = true;
    Vec3 sweepStart_{};
    float sweepStartRotation_ = 0;
    GameObject* owner_ = nullptr;
    bool listed_ = false;
};

}  // namespace qv
