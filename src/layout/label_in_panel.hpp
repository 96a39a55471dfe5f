#pragma once
#include "platform/behaviour.hpp"
#include "platform/handle.hpp"

namespace qv {

// Keeps a label inside its part of a panel that an aspect scaler stretches: the label's
// distance from the panel's middle and the widest it may be drawn are shares of the panel's
// drawn width, so when the panel narrows on a 4:3 screen its text narrows and moves in with it
// instead of crossing the panel's edge. The label's height stays as its own scaler sets it.
class LabelInPanel : public Behaviour {
  public:
    // The panel: an object with a sprite, or with an image of its own size (read as empty once
    // it is gone).
    ObjectHandle panel;
    // Where the label's anchor sits, from the panel's middle, as a share of its width
    // (-0.25: the middle of the left half).
    float centreShare = 0;
    // The widest the label may be drawn, as a share of the panel's width.
    float widthShare = 1;

    void start() override;
    void update() override;

  private:
    void fit();
};

}  // namespace qv
