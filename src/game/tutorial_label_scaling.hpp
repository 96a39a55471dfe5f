#pragma once

namespace qv {

struct Screen;
class Transform;

// The tutorial's instruction labels are laid out for a 5:3 screen. On other shapes the label
// gets flatter (wider screens) or taller (narrower ones) and its height above or below the
// centre grows or shrinks to match.
void fitTutorialLabel(const Screen& screen, Transform& label);

}  // namespace qv
