#pragma once
#include <cstdint>
#include <string_view>

#include "platform/math.hpp"
#include "platform/sdl/text/text_style.hpp"
#include "platform/sdl/window/label_pictures.hpp"
#include "platform/sdl/window/number_pictures.hpp"
#include "platform/text_label.hpp"

struct SDL_Renderer;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Surface;

namespace qv {
class Camera;
}

namespace qv::sdl {

class DamageRegion;
class TextRenderer;

// A rectangle in renderer pixels (top-left origin).
struct PixelBox {
    float x = 0, y = 0, w = 0, h = 0;
};

// What a piece of text looks like on screen.
struct TextLook {
    std::string_view fontName = "Default";
    float pointSize = 36;  // points of a 720-pixel high screen
    Color color{};
    bool rightToLeft = false;
    bool shadow = false;  // a soft dark copy underneath, for text over the busy play area
    // The label's local scale: the text is drawn stretched by it along each axis.
    Vec2 scale{1, 1};
    // The label's preset: an outline or a drop shadow instead of the soft shadow.
    TextEffect effect = TextEffect::Plain;
    float maxWidth = 0;  // pixels (0: no limit); what wider text does:
    TextOverflow overflow = TextOverflow::Shrink;
    // A number that changes as it shows (see TextLabel::changingNumber).
    bool changingNumber = false;
};

// Puts text on the screen through the text module, which keeps the rendered textures: a
// label that does not change costs a lookup a frame. Sizes follow the output height, so text
// keeps its share of the screen at any window size.
class LabelPainter {
  public:
    LabelPainter(SDL_Renderer* renderer, TextRenderer& text);

    // Draws `text` anchored at a pixel point: its left edge, middle or right edge there by
    // `align`, centred vertically. Returns where the ink box went (empty when nothing drew).
    // A text wider than `look.maxWidth` is drawn smaller, or cut with an ellipsis.
    PixelBox draw(std::string_view text, const TextLook& look, Vec2 anchor, TextAlign align);
    // The size `text` would take (cut as `draw` would cut it), without drawing it.
    PixelBox measure(std::string_view text, const TextLook& look);
    void drawLabel(TextLabel& label, const Camera& camera, bool shadow = true);
    // Text sizes follow the height of the screen being drawn, in pixels.
    void setScreenHeight(int pixels) { screenHeight_ = pixels; }
    int pixelSize(float pointSize) const;
    // Where the text drawn from now on is noted; null: nowhere.
    void setDamage(DamageRegion* damage) { damage_ = damage; }
    // With the software renderer on a window, labels are blended straight into its surface
    // (see LabelPictures); off, SDL copies them (for the test that compares the two).
    void setBlendDirectly(bool on) { blendDirectly_ = on; }
    // Numbers that change as they show are blended from pictures of their characters where
    // they can be (see NumberPictures); off, each text is a label picture of its own (for the
    // test that compares the two).
    void setNumbersFromCharacters(bool on) { numbersFromCharacters_ = on; }
    void endFrame() {
        kept_.endFrame();
        numbers_.endFrame();
        lastBlended_ = blended_;
        lastNumbersBlended_ = numbersBlended_;
        blended_ = numbersBlended_ = 0;
    }
    // Labels blended straight into the window surface in the last finished frame; of them,
    // numbers blended from their characters' pictures.
    std::size_t blendedLastFrame() const { return lastBlended_; }
    std::size_t numbersBlendedLastFrame() const { return lastNumbersBlended_; }

  private:
    // The text as drawn: cut to the look's width when it asks for an ellipsis.
    std::string_view shownText(std::string_view text, const TextLook& look, int pixelSize,
                               float stretchX);
    // Blends the label, faded to `alpha`, into the window surface at `d`; false when it
    // cannot be (SDL's copy draws it then).
    bool blendDirectly(std::string_view text, const TextStyle& style, const RenderedText& r,
                       std::uint8_t alpha, const SDL_FRect& d);
    // The window surface a label drawn at `d` is blended into, and its box there (`at`); null
    // when SDL's copy draws it.
    SDL_Surface* directTarget(const SDL_FRect& d, SDL_Rect& at) const;
    // The pictures `text` is put together from, when the look asks for it and they can be.
    const NumberPictures::Set* numberPictures(std::string_view text, const TextLook& look,
                                              const TextStyle& style, float stretchX,
                                              float stretchY, float alpha);
    bool blendNumber(const NumberPictures::Set& pictures, std::string_view text,
                     const SDL_FRect& d);

    SDL_Renderer* renderer_;
    DamageRegion* damage_ = nullptr;
    TextRenderer& text_;
    int screenHeight_ = 720;
    LabelPictures kept_;
    NumberPictures numbers_;
    // Where the glyphs' ink went in the last draw (empty when nothing drew).
    PixelBox lastInk_;
    LabelPictures::Key key_;
    bool software_ = false, blendDirectly_ = true, numbersFromCharacters_ = true;
    std::size_t blended_ = 0, lastBlended_ = 0, numbersBlended_ = 0, lastNumbersBlended_ = 0;
};

}  // namespace qv::sdl
