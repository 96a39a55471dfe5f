#pragma once
#include <string>

#include "platform/math.hpp"

namespace qv {

class GameObject;

enum class TextAlign { Left, Center, Right };

// The look a material preset gives a label's glyphs.
enum class TextEffect {
    Plain,
    Outline,     // a dark rim around every glyph
    DropShadow,  // a dark copy below and to the right
};

// What a text wider than its label's `maxWidth` does.
enum class TextOverflow {
    Shrink,    // drawn smaller, keeping its shape: a long translation stays whole
    Ellipsis,  // cut after the last whole character that fits, with "…" at its end (on the
               // left of a right-to-left text): a player's name keeps its size and its column
};

// A text label placed at its object's position. `fontSize` is in screen points of a 720-pixel
// high reference screen, so text keeps its share of the screen at any window size. `fontName`
// names a font asset ("Default", "NotoNaskhArabic-Bold SDF", ...); `material` names the preset
// the label took from it and `effect` is how that preset draws.
class TextLabel {
  public:
    std::string text;
    Color color{};
    std::string fontName = "Default";
    std::string material;
    TextEffect effect = TextEffect::Plain;
    float fontSize = 36;
    bool rightToLeft = false;
    // Rich labels take a font asset and material; plain ones only text and colour.
    bool rich = true;
    TextAlign align = TextAlign::Center;
    // The widest the text may be drawn, in world units (0: no limit); `overflow` says what a
    // wider text does. Only the drawing changes: `text` keeps the whole text.
    float maxWidth = 0;
    TextOverflow overflow = TextOverflow::Shrink;
    // The text is a number that changes as it shows (a running clock): a front-end may draw it
    // from pictures of its digits, made when it first shows, rather than one of each new text.
    bool changingNumber = false;
    int sortingOrder = 100;
    // Where a front-end last drew the text (the box its glyphs' ink covers, in world units), so
    // a layout can be checked from outside (--dump-scene writes it). Not drawn yet, or drawn
    // empty or fully faded: `drawn` is false. A headless run without a share never draws.
    struct DrawnBox {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool drawn = false;
    };
    DrawnBox drawnBox;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    GameObject& gameObject() const { return *owner_; }
    void attach(GameObject* owner) { owner_ = owner; }

  private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
};

}  // namespace qv
