#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/text/text_style.hpp"
#include "platform/sdl/window/surface_blend.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace qv::sdl {

class TextRenderer;

// The characters a number is written with, each kept as a picture at a label's drawn size and
// colour, so that a number that changes as it shows (the game's clock: a new text every second)
// is blended from them instead of a new label picture being made for each text. Each picture is
// the character's own label copied as any label's picture is, so a number put together from them
// has exactly the pixels of its whole label wherever each character's pixels stay inside its own
// advance whatever stands beside it (no kerning, no ink reaching into the next character) and
// each pen lands on the pixel the advances before it add up to. Fonts differ from one machine to
// the next, so that is checked when the pictures are made, on numbers where every digit stands
// after every other and on the longest numbers drawn; where it fails they are drawn whole.
// Only for numbers not stretched along their line (a stretch along it samples each text's
// columns its own way) and drawn whole and left to right.
class NumberPictures {
  public:
    static constexpr std::string_view kCharacters = "0123456789-";
    // The longest number drawn from the pictures (a clock of 8 digits runs for three years); a
    // minus comes only first.
    static constexpr std::size_t kLongest = 8;
    // A look unused for this many frames (a second) lets its pictures go.
    static constexpr std::uint64_t kEvictAfterFrames = 60;

    // The pictures of one look.
    class Set {
      public:
        // The size of `text`'s label and the box its ink covers, as the text module's texture of
        // it gives them (no texture); false when it is not a number the pictures can draw.
        bool measure(std::string_view text, RenderedText& size) const;
        // Blends `text` onto `target` with its label's top-left corner at (x, y).
        void blendOnto(std::string_view text, SDL_Surface& target, int x, int y) const;
        bool usable() const { return usable_; }
        std::size_t bytes() const;

      private:
        friend class NumberPictures;
        struct Character {
            BlendPicture picture;
            int advance = 0;
            // The ink's box in the character's own label, right and bottom exclusive; all 0
            // when it has none.
            int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
        };
        const Character* find(char c) const;

        std::array<Character, kCharacters.size()> characters_;
        int height_ = 0;  // of the labels, before their stretch
        bool usable_ = false;
    };

    NumberPictures(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {}

    // The pictures for numbers in `style` (opaque, left to right) drawn `stretchY` times their
    // height. A look asked for the first time has its pictures made a few steps each time it is
    // asked for again (each frame it shows), so no frame waits for all of them; until they are
    // all made, and for a look whose numbers they cannot make, null: the label is drawn whole.
    const Set* find(const TextStyle& style, float stretchY);
    void endFrame();
    std::size_t size() const { return looks_.size(); }

  private:
    // Steps of making a look's pictures taken in one frame: each draws one character's label, or
    // checks one text, or copies one picture (about 0.05 ms each at 1080 lines);
    // about sixty steps make a look's pictures within a quarter of a second.
    static constexpr int kStepsPerFrame = 4;
    struct Making;
    struct Look {
        Look(std::string_view font, int size, std::uint32_t rgba, float stretch,
             std::uint64_t frame);
        Look(Look&&) noexcept;
        Look& operator=(Look&&) noexcept;
        ~Look();
        std::string fontName;
        int pixelSize = 0;
        std::uint32_t colour = 0;
        float stretchY = 1;
        Set set;
        std::unique_ptr<Making> making;  // null once made, or found not to make numbers
        std::uint64_t lastUsed = 0;
    };
    // The next step of making `look`'s pictures; false when there is none left (they are all
    // made, or the set cannot make numbers).
    bool step(Look& look);

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    std::vector<Look> looks_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t frame_ = 0;
};

}  // namespace qv::sdl
