#pragma once
#include "layout/aspect_rules.hpp"
#include "platform/behaviour.hpp"

namespace qv {

// The base of the aspect-ratio scaler family. When first enabled it applies its member's rule
// to the element's local scale and then its world position, from the values the scene laid
// out. A desktop window changes size, so when the screen's size changes later the rule runs
// again from those laid-out values; whatever the game moved since (a button's press dip) is
// kept. A screen without height (a minimised window) changes nothing.
class AspectScaler : public Behaviour {
  public:
    explicit AspectScaler(const AspectRule& rule) : rule_(rule) {}
    void start() override;
    void update() override;

  private:
    void apply();

    const AspectRule& rule_;
    Vec3 authoredScale_{}, authoredPosition_{};
    Vec3 appliedScale_{}, appliedPosition_{};
    Screen appliedFor_{0, 0};
};

}  // namespace qv
