#pragma once
#include "platform/math.hpp"

namespace qv {

class GameObject;

// A flat picture in screen space (a fade, a panel). `fullScreen` stretches it over the view;
// otherwise it covers `size` world units around its object. Alpha can cross-fade over time.
class Image {
  public:
    Color color{0, 0, 0, 1};
    bool fullScreen = true;
    Vec2 size{1, 1};
    int sortingOrder = 1000;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    float alpha() const { return color.a; }
    void setAlpha(float a) {
        color.a = a;
        fading_ = false;
    }
    // Moves alpha from its current value to `target` over `seconds` of game time.
    void crossFadeAlpha(float target, float seconds);
    // Engine side: advances a running fade by one step.
    void advance(float dt);
    bool fading() const { return fading_; }
    // On its scene's list of running fades.
    bool listed = false;

    GameObject& gameObject() const { return *owner_; }
    void attach(GameObject* owner) { owner_ = owner; }

  private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool fading_ = false;
    float fadeFrom_ = 0, fadeTo_ = 0, fadeElapsed_ = 0, fadeDuration_ = 0;
};

}  // namespace qv
