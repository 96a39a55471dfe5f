#include "platform/sdl/text/text_rasterizer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

bool provides(TTF_Font* font, char32_t c) {
    return font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
}

// Spaces, digits, punctuation and combining marks: characters any script uses.
bool isNeutral(char32_t c) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
}

bool isLatin(char32_t c) {
    return hb_unicode_script(hb_unicode_funcs_get_default(), c) == HB_SCRIPT_LATIN;
}

bool rowHasInk(const SDL_Surface* surface, int y) {
    // Blended output is ARGB8888: alpha is the top byte.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
        if ((row[x] >> 24) != 0) return true;
    }
    return false;
}

// How far below the surface's top the baseline sits. SDL_ttf puts it at the font's ascent,
// but when shaped glyphs reach above the ascent (stacked marks) it grows the surface upwards
// by the overshoot and moves the baseline down with it; pieces of one line must still share
// a baseline, so the overshoot is recovered from the pixels: it exists only if ink touches
// the top row, and then it is the growth beyond the font height unless the surface also grew
// downwards (ink on the bottom row too), which glyph metrics settle.
int baselineOf(TTF_Font* font, SDL_Surface* surface, std::u32string_view text) {
    const int ascent = TTF_FontAscent(font);
    const int growth = surface->h - TTF_FontHeight(font);
    if (growth <= 0) return ascent;
    SDL_LockSurface(surface);
    const bool inkAtTop = rowHasInk(surface, 0);
    const bool inkAtBottom = rowHasInk(surface, surface->h - 1);
    SDL_UnlockSurface(surface);
    if (!inkAtTop) return ascent;
    if (!inkAtBottom) return ascent + growth;
    int deepest = 0;
    for (char32_t c : text) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy,
                               &advance) == 0) {
            deepest = std::max(deepest, -miny);
        }
    }
    const int below = TTF_FontHeight(font) - ascent;
    return ascent + std::clamp(growth - std::max(0, deepest - below), 0, growth);
}

}  // namespace

TextRasterizer::TextRasterizer(Log& log, FontLocator& locator)
    : log_(log), locator_(locator), fonts_(log) {}

namespace {

// Characters that draw nothing themselves (joiners, direction marks, variation selectors):
// shaping uses them, no font needs a glyph for them.
bool drawsNothing(char32_t c) {
    return c == U'\n' || c == U'\r' || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

std::string codes(const std::vector<char32_t>& list) {
    std::string out;
    char one[16];
    for (char32_t c : list) {
        std::snprintf(one, sizeof one, "%sU+%04X", out.empty() ? "" : " ", unsigned(c));
        out += one;
    }
    return out;
}

}  // namespace

void TextRasterizer::forgetFallbacks() {
    scriptFallback_.clear();
    characterFallback_.clear();
    reported_.clear();
}

void TextRasterizer::reportMissing(std::string_view utf8, const TextStyle& style) {
    if (notInFont_.empty() && inNoFont_.empty()) return;
    std::string key = std::string(style.fontName) + '\n' + std::string(utf8);
    if (!reported_.insert(key).second) return;
    for (std::vector<char32_t>* list : {&notInFont_, &inNoFont_}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    std::string text =
        "label \"" + std::string(utf8) + "\" in font \"" + std::string(style.fontName) + "\"";
    if (!inNoFont_.empty()) text += ": missing glyph in every font for " + codes(inNoFont_);
    if (!notInFont_.empty()) text += ": glyph not in the label's font for " + codes(notInFont_);
    log_.warning(text);
}

TTF_Font* TextRasterizer::scriptFont(const TextRun& run, std::u32string_view text, int pixelSize,
                                     bool bold) {
    auto key = std::make_pair(std::string(run.scriptTag()), bold);
    auto it = scriptFallback_.find(key);
    if (it == scriptFallback_.end()) {
        it = scriptFallback_.emplace(std::move(key), locator_.locateCovering(text, bold)).first;
    }
    return it->second ? fonts_.open(*it->second, pixelSize) : nullptr;
}

TTF_Font* TextRasterizer::characterFont(char32_t c, int pixelSize, bool bold) {
    auto key = std::make_pair(c, bold);
    auto it = characterFallback_.find(key);
    if (it == characterFallback_.end()) {
        const char32_t one[1] = {c};
        it = characterFallback_.emplace(key, locator_.locateCovering({one, 1}, bold)).first;
    }
    return it->second ? fonts_.open(*it->second, pixelSize) : nullptr;
}

void TextRasterizer::addPiece(TTF_Font* font, std::u32string_view text, const TextRun& run) {
    utf8_.resize(text.size() * 4 + 1);
    const FriBidiStrIndex bytes = fribidi_unicode_to_charset(
        FRIBIDI_CHAR_SET_UTF8, reinterpret_cast<const FriBidiChar*>(text.data()),
        static_cast<FriBidiStrIndex>(text.size()), utf8_.data());
    utf8_.resize(static_cast<std::size_t>(bytes));
    if (utf8_.empty()) return;

    // The font is shared by every label using it, so script and direction are set per run.
    TTF_SetFontScriptName(font, run.script.data());
    TTF_SetFontDirection(font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    // Opaque here; the label's alpha is applied once when pieces are combined, so where
    // glyphs overlap (stacked Thai marks) the ink is no more opaque than asked for.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, utf8_.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return;  // e.g. nothing but zero-width characters
    const int baseline = baselineOf(font, surface, text);
    pieces_.push_back({surface, baseline});
    Line& line = lines_.back();
    ++line.pieceCount;
    line.width += surface->w;
    line.above = std::max(line.above, baseline);
    line.below = std::max(line.below, surface->h - baseline);
}

void TextRasterizer::layoutLine(std::u32string_view line, const TextStyle& style, TTF_Font* primary,
                                bool bold) {
    lines_.push_back({pieces_.size(), 0, 0, 0, 0});
    splitter_.split(line, style.rightToLeft, runs_);
    for (const TextRun& run : runs_) {
        const std::u32string_view text = line.substr(run.start, run.length);

        // Letters of the run's own script that the label's font lacks pick one font for the
        // script (Arabic in a Latin label); other missing characters (a star, an emoji) are
        // looked up one by one.
        missing_.clear();
        for (char32_t c : text) {
            if (!isNeutral(c) && !provides(primary, c)) missing_.push_back(c);
        }
        TTF_Font* scriptChoice =
            missing_.empty()
                ? nullptr
                : scriptFont(run, {missing_.data(), missing_.size()}, style.pixelSize, bold);

        // Spaces and marks stay in the font of the letters before them when it has them, so
        // a mark is shaped with its base letter; then each same-font stretch is one piece.
        charFonts_.resize(text.size());
        TTF_Font* current = nullptr;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            // Digits, punctuation and Latin letters (a name such as the game's own) may come
            // from the default font, as a font asset's fallback: a Thai font has no Latin
            // digits. Letters of any other script must be the label font's own.
            if (!drawsNothing(c) && !provides(primary, c) &&
                !((isNeutral(c) || isLatin(c)) && provides(defaultFace_, c)))
                notInFont_.push_back(c);
            if (!(current != nullptr && isNeutral(c) && provides(current, c))) {
                if (provides(primary, c)) {
                    current = primary;
                } else if (provides(scriptChoice, c)) {
                    current = scriptChoice;
                } else if (TTF_Font* font = characterFont(c, style.pixelSize, bold)) {
                    current = font;
                } else {
                    current = primary;  // nothing has it: the label font's missing-glyph box
                    if (!drawsNothing(c)) inNoFont_.push_back(c);
                }
            }
            charFonts_[i] = current;
        }

        const std::size_t firstPiece = pieces_.size();
        for (std::size_t i = 0; i < text.size();) {
            std::size_t j = i;
            while (j < text.size() && charFonts_[j] == charFonts_[i]) ++j;
            addPiece(charFonts_[i], text.substr(i, j - i), run);
            i = j;
        }
        // A right-to-left run's pieces read from the right.
        if (run.rightToLeft) std::reverse(pieces_.begin() + firstPiece, pieces_.end());
    }
    Line& last = lines_.back();
    if (last.pieceCount == 0) {
        // Blank lines keep the label's line height.
        last.above = TTF_FontAscent(primary);
        last.below = TTF_FontHeight(primary) - last.above;
    }
}

SDL_Surface* TextRasterizer::compose(const TextStyle& style) {
    int width = 0, height = 0;
    for (const Line& line : lines_) {
        width = std::max(width, line.width);
        height += line.above + line.below;
    }
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target == nullptr) return nullptr;
    // Transparent pixels carry the text colour, so blending the glyphs' soft edges onto them
    // keeps the colour instead of darkening it towards black.
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, style.r, style.g, style.b, 0));
    int top = 0;
    for (const Line& line : lines_) {
        int x = (width - line.width) / 2;
        for (std::size_t p = line.firstPiece; p < line.firstPiece + line.pieceCount; ++p) {
            const Piece& piece = pieces_[p];
            SDL_Rect at{x, top + line.above - piece.baseline, piece.surface->w, piece.surface->h};
            SDL_SetSurfaceBlendMode(piece.surface, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceColorMod(piece.surface, style.r, style.g, style.b);
            SDL_SetSurfaceAlphaMod(piece.surface, style.a);
            SDL_BlitSurface(piece.surface, nullptr, target, &at);
            x += piece.surface->w;
        }
        top += line.above + line.below;
    }
    return target;
}

void TextRasterizer::releasePieces() {
    for (Piece& piece : pieces_) SDL_FreeSurface(piece.surface);
    pieces_.clear();
    lines_.clear();
}

bool TextRasterizer::layout(std::string_view utf8, const TextStyle& style) {
    if (!fonts_.ready() || utf8.empty() || style.pixelSize <= 0) return false;
    const std::optional<FontFile> file = locator_.locate(style.fontName);
    if (!file) return false;
    TTF_Font* primary = fonts_.open(*file, style.pixelSize);
    if (primary == nullptr) return false;
    const std::optional<FontFile> fallback = locator_.defaultFont();
    defaultFace_ = fallback ? fonts_.open(*fallback, style.pixelSize) : nullptr;
    const bool bold = FontLocator::parseAssetName(style.fontName).bold();

    // FriBiDi's decoder trusts a lead byte's length and may read up to three bytes past the
    // end of a truncated sequence: the padding makes that harmless.
    input_.assign(utf8);
    input_.append(4, '\0');
    codepoints_.resize(utf8.size() + 1);
    const FriBidiStrIndex count = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, input_.data(), static_cast<FriBidiStrIndex>(utf8.size()),
        reinterpret_cast<FriBidiChar*>(codepoints_.data()));
    const std::u32string_view text(codepoints_.data(), static_cast<std::size_t>(count));

    releasePieces();
    notInFont_.clear();
    inNoFont_.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos) end = text.size();
        std::u32string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == U'\r') line.remove_suffix(1);
        layoutLine(line, style, primary, bold);
        start = end + 1;
    }
    return true;
}

SDL_Surface* TextRasterizer::rasterize(std::string_view utf8, const TextStyle& style) {
    if (!layout(utf8, style)) return nullptr;
    SDL_Surface* result = compose(style);
    releasePieces();
    reportMissing(utf8, style);
    return result;
}

int TextRasterizer::measure(std::string_view utf8, const TextStyle& style) {
    if (!layout(utf8, style)) return 0;
    int width = 0;
    for (const Line& line : lines_) width = std::max(width, line.width);
    releasePieces();
    return width;
}

}  // namespace qv::sdl
