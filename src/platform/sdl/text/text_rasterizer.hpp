#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdl/text/font_cache.hpp"
#include "platform/sdl/text/font_locator.hpp"
#include "platform/sdl/text/run_splitter.hpp"
#include "platform/sdl/text/text_style.hpp"

struct SDL_Surface;
struct _TTF_Font;

namespace qv {
class Log;
}

namespace qv::sdl {

// Turns a label's UTF-8 text into pixels: lines split on '\n', each line cut into bidi/script
// runs, each run shaped by SDL_ttf's HarfBuzz in a font that has its glyphs, the runs placed
// left to right on a shared baseline and the lines centred on the widest.
class TextRasterizer {
  public:
    TextRasterizer(Log& log, FontLocator& locator);

    bool ready() const { return fonts_.ready(); }
    // After each drawn frame: fonts unused for a while are closed.
    void endFrame() { fonts_.endFrame(); }
    std::size_t openFonts() const { return fonts_.openCount(); }
    // A new ARGB8888 surface the caller frees with SDL_FreeSurface; null when there is
    // nothing to draw or no font to draw it with.
    SDL_Surface* rasterize(std::string_view utf8, const TextStyle& style);
    // How wide `rasterize` would draw the text, in pixels (0 for nothing), without drawing
    // or reporting missing characters.
    int measure(std::string_view utf8, const TextStyle& style);
    // Forgets which font stood in for missing letters (and which labels said so), once a new
    // font may have them.
    void forgetFallbacks();

  private:
    struct Piece {
        SDL_Surface* surface = nullptr;
        int baseline = 0;  // rows from the surface's top
    };
    struct Line {
        std::size_t firstPiece = 0, pieceCount = 0;
        int width = 0, above = 0, below = 0;  // extent around the shared baseline
    };

    // Shapes every line into pieces; false when there is no font to draw with.
    bool layout(std::string_view utf8, const TextStyle& style);
    void layoutLine(std::u32string_view line, const TextStyle& style, _TTF_Font* primary,
                    bool bold);
    void addPiece(_TTF_Font* font, std::u32string_view text, const TextRun& run);
    _TTF_Font* scriptFont(const TextRun& run, std::u32string_view text, int pixelSize, bool bold);
    _TTF_Font* characterFont(char32_t c, int pixelSize, bool bold);
    SDL_Surface* compose(const TextStyle& style);
    void releasePieces();

    // Tells once per label text and font which characters its font lacks: those drawn from
    // another font, and those no font has (drawn as the missing-glyph box).
    void reportMissing(std::string_view utf8, const TextStyle& style);

    Log& log_;
    FontLocator& locator_;
    FontCache fonts_;
    std::vector<char32_t> notInFont_, inNoFont_;
    _TTF_Font* defaultFace_ = nullptr;  // the default font at the label's size
    std::set<std::string> reported_;
    RunSplitter splitter_;
    std::map<std::pair<std::string, bool>, std::optional<FontFile>> scriptFallback_;
    std::map<std::pair<char32_t, bool>, std::optional<FontFile>> characterFallback_;

    std::string input_;
    std::vector<char32_t> codepoints_;
    std::vector<TextRun> runs_;
    std::vector<_TTF_Font*> charFonts_;
    std::vector<char32_t> missing_;
    std::string utf8_;
    std::vector<Piece> pieces_;
    std::vector<Line> lines_;
};

}  // namespace qv::sdl
