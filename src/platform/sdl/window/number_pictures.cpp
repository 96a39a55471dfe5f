#include "platform/sdl/window/number_pictures.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/label_pictures.hpp"

namespace qv::sdl {

namespace {

std::uint32_t packColour(const TextStyle& style) {
    return (std::uint32_t(style.r) << 24) | (std::uint32_t(style.g) << 16) |
           (std::uint32_t(style.b) << 8) | style.a;
}

// The texts a set of pictures is checked on, none longer than a number drawn from them:
//  - every ordered pair of digits (the digits' de Bruijn sequence: their Lyndon words of one
//    and two letters in order), cut in pieces that each start with the last digit of the one
//    before, so no pair is lost at a cut;
//  - each digit over and over, and after a minus, as long as a number may be. Shaped advances
//    may be a fraction of a pixel past a whole one (the text module places each glyph at its
//    pen's whole pixel), so a long number can come out a pixel wider than its characters side
//    by side: these are the numbers whose pens run furthest from whole pixels.
std::vector<std::string> textsToCheck() {
    constexpr std::size_t n = NumberPictures::kLongest;
    std::string pairs;
    for (char a = '0'; a <= '9'; ++a) {
        pairs += a;
        for (char b = char(a + 1); b <= '9'; ++b) {
            pairs += a;
            pairs += b;
        }
    }
    pairs += '0';
    std::vector<std::string> texts;
    for (std::size_t at = 0; at + 1 < pairs.size(); at += n - 1)
        texts.push_back(pairs.substr(at, n));
    for (char d = '0'; d <= '9'; ++d) {
        texts.push_back(std::string(n, d));
        texts.push_back('-' + std::string(n - 1, d));
    }
    return texts;
}

const std::uint8_t* row(const SDL_Surface* s, int y) {
    return static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
}

}  // namespace

const NumberPictures::Set::Character* NumberPictures::Set::find(char c) const {
    std::size_t at = kCharacters.find(c);
    return at == std::string_view::npos ? nullptr : &characters_[at];
}

bool NumberPictures::Set::measure(std::string_view text, RenderedText& size) const {
    if (!usable_ || text.empty() || text.size() > kLongest) return false;
    int x = 0, left = INT_MAX, top = INT_MAX, right = 0, bottom = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const Character* ch = find(text[k]);
        if (!ch || (text[k] == '-' && k > 0)) return false;
        if (ch->inkRight > ch->inkLeft) {
            left = std::min(left, x + ch->inkLeft);
            right = std::max(right, x + ch->inkRight);
            top = std::min(top, ch->inkTop);
            bottom = std::max(bottom, ch->inkBottom);
        }
        x += ch->advance;
    }
    size = {nullptr, x, height_};
    if (right > left) {
        size.inkLeft = left;
        size.inkTop = top;
        size.inkRight = right;
        size.inkBottom = bottom;
    }
    return true;
}

void NumberPictures::Set::blendOnto(std::string_view text, SDL_Surface& target, int x,
                                    int y) const {
    for (char c : text) {
        const Character* ch = find(c);
        if (!ch) return;
        if (!ch->picture.empty()) ch->picture.blendOnto(target, x, y, true);
        x += ch->advance;
    }
}

std::size_t NumberPictures::Set::bytes() const {
    std::size_t total = 0;
    for (const Character& ch : characters_) total += ch.picture.bytes();
    return total;
}

// What a look's pictures are made from while they are made: each character's own label (its
// advance is that label's width, as no ink of it may reach outside its advance, which the checks
// see) and the texts still to check.
struct NumberPictures::Making {
    std::array<SDL_Surface*, kCharacters.size()> alone{};
    std::vector<std::string> checks = textsToCheck();
    std::size_t done = 0;
    ~Making() {
        for (SDL_Surface* s : alone) SDL_FreeSurface(s);
    }
};

NumberPictures::Look::Look(std::string_view font, int size, std::uint32_t rgba, float stretch,
                           std::uint64_t frame)
    : fontName(font),
      pixelSize(size),
      colour(rgba),
      stretchY(stretch),
      making(std::make_unique<Making>()),
      lastUsed(frame) {}
NumberPictures::Look::Look(Look&&) noexcept = default;
NumberPictures::Look& NumberPictures::Look::operator=(Look&&) noexcept = default;
NumberPictures::Look::~Look() = default;

bool NumberPictures::step(Look& look) {
    Making& m = *look.making;
    Set& set = look.set;
    TextStyle style;
    style.fontName = look.fontName;
    style.pixelSize = look.pixelSize;
    style.r = std::uint8_t(look.colour >> 24);
    style.g = std::uint8_t(look.colour >> 16);
    style.b = std::uint8_t(look.colour >> 8);
    const std::size_t n = kCharacters.size(), checks = m.checks.size();
    const std::size_t at = m.done++;

    if (at < n) {
        // A character's own label, and the box of its ink.
        SDL_Surface* s = m.alone[at] = text_.rasterize(kCharacters.substr(at, 1), style);
        if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
        if (at == 0) set.height_ = s->h;
        if (s->h != set.height_) return false;
        Set::Character& ch = set.characters_[at];
        ch.advance = s->w;
        int left = s->w, top = s->h, right = 0, bottom = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(row(s, y));
            for (int x = 0; x < s->w; ++x) {
                if ((pixels[x] >> 24) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
        if (right > left) {
            ch.inkLeft = left;
            ch.inkTop = top;
            ch.inkRight = right;
            ch.inkBottom = bottom;
        }
        return true;
    }

    if (at < n + checks) {
        // The label of a text to check must be its characters' own labels side by side, pixel
        // for pixel: a kerned pair, ink of one character over its neighbour, or a pen a pixel
        // further on, and a number would not be.
        const std::string& text = m.checks[at - n];
        SDL_Surface* s = text_.rasterize(text, style);
        bool same = s && s->h == set.height_ && s->format->format == SDL_PIXELFORMAT_ARGB8888;
        int x = 0;
        for (std::size_t k = 0; same && k < text.size(); ++k) {
            const std::size_t i = kCharacters.find(text[k]);
            const int advance = set.characters_[i].advance;
            same = x + advance <= s->w;
            for (int y = 0; same && y < s->h; ++y)
                same = std::memcmp(row(s, y) + std::size_t(x) * 4, row(m.alone[i], y),
                                   std::size_t(advance) * 4) == 0;
            x += advance;
        }
        same = same && x == s->w;
        SDL_FreeSurface(s);
        return same;
    }

    // A character's picture, made as its label's would be: its texture copied by SDL at the
    // drawn height. The copy samples the rows of every label of one height alike and keeps the
    // columns of one not stretched along its line, so the pictures side by side are a number's.
    const std::size_t i = at - n - checks;
    const int height = int(float(set.height_) * look.stretchY);
    SDL_Texture* texture =
        height > 0 ? SDL_CreateTextureFromSurface(renderer_, m.alone[i]) : nullptr;
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Set::Character& ch = set.characters_[i];
    const bool copied = copyAsDrawn(renderer_, texture, ch.advance, height, 255, pixels_);
    SDL_DestroyTexture(texture);
    if (!copied) return false;
    ch.picture = BlendPicture(pixels_.data(), ch.advance, ch.advance, height);
    if (i + 1 < n) return true;
    std::vector<std::uint32_t>().swap(pixels_);
    set.usable_ = true;
    return false;
}

const NumberPictures::Set* NumberPictures::find(const TextStyle& style, float stretchY) {
    const std::uint32_t colour = packColour(style);
    Look* look = nullptr;
    for (Look& l : looks_) {
        if (l.pixelSize == style.pixelSize && l.colour == colour && l.stretchY == stretchY &&
            l.fontName == style.fontName) {
            look = &l;
            break;
        }
    }
    if (!look) {
        // Translucent, or right to left (where a minus may go to either end): drawn whole.
        if (style.a != 255 || style.rightToLeft) return nullptr;
        look = &looks_.emplace_back(style.fontName, style.pixelSize, colour, stretchY, frame_);
    }
    look->lastUsed = frame_;
    if (look->making) {
        bool more = true;
        for (int k = 0; more && k < kStepsPerFrame; ++k) more = step(*look);
        if (more) return nullptr;
        look->making.reset();
    }
    return look->set.usable() ? &look->set : nullptr;
}

void NumberPictures::endFrame() {
    ++frame_;
    std::erase_if(looks_,
                  [&](const Look& look) { return frame_ - look.lastUsed > kEvictAfterFrames; });
}

}  // namespace qv::sdl
