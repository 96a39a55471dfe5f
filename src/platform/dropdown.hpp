#pragma once
#include <string>
#include <vector>

#include "platform/bound_call.hpp"
#include "platform/math.hpp"

namespace qv {

class GameObject;
class TextLabel;

// A list of options of which one is chosen. A tap opens it, a tap on an option chooses that
// option and closes it. Changing the value (by a tap or by code) notifies the listener. With a
// caption label the chosen option's text is written into that label, which shows it (in its
// own font, which the open list uses too).
class Dropdown {
  public:
    enum Tint { Normal, Highlighted, Pressed, Selected, Disabled, TintCount };
    std::vector<std::string> options;
    Color tints[TintCount]{};
    Vec2 size{4, 0.7f};  // the closed box, world units; each open row has the same height
    int sortingOrder = 200;
    TextLabel* captionText = nullptr;

    int value() const { return value_; }
    void setValue(int v);
    void setValueWithoutNotify(int v) {
        value_ = v;
        refreshShownValue();
    }
    // Writes the chosen option's text into the caption label.
    void refreshShownValue();
    void onValueChanged(BoundCall<Dropdown&> listener);

    bool expanded() const { return expanded_; }
    void setExpanded(bool e) { expanded_ = e; }
    // A tap at a world point while open: picks the row under it (or closes when none).
    void tapWhileOpen(Vec2 worldPoint);
    // The row under a world point while open, or -1.
    int rowAt(Vec2 worldPoint) const;
    // The closed box as drawn: its size stretched by the object's local scale (the aspect
    // scalers fit it to the screen), like a box collider.
    Vec2 drawnSize() const;

    GameObject& gameObject() const { return *owner_; }
    void attach(GameObject* owner) { owner_ = owner; }

  private:
    GameObject* owner_ = nullptr;
    int value_ = 0;
    bool expanded_ = false;
    BoundCall<Dropdown&> listener_;
};

}  // namespace qv
