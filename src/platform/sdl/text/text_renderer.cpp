/*
 * Draws labels as SDL textures and keeps them between frames. A render call looks up text, style
 * and renderer in cache_; on a miss the rasterizer makes a surface, which becomes a texture with
 * its ink box and is stored. Strings cut to a width are kept the same way in fits_, while
 * renderToSurface goes past both maps. Entries are stamped with frame_, which endFrame advances
 * and then uses to drop stale ones, so it belongs after each frame's drawing. The cache owns the
 * textures: a returned RenderedText is good only until its entry is evicted or cleared.
 */
#include "platform/sdl/text/text_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/text/ellipsis_cut.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

// One byte per channel, red on top: 255, 128, 0, 64 packs to 0xFF800040. Widening comes first
// because a byte promoted to int would reach the sign bit at << 24.
std::uint32_t packColour(const TextStyle& style) {
    return (std::uint32_t{style.r} << 24) | (std::uint32_t{style.g} << 16) |
           (std::uint32_t{style.b} << 8) | style.a;
}

std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The box of the pixels that are not fully transparent; once per new texture. A surface of
// another layout than 32 bits a pixel counts as inked all over.
void findInk(SDL_Surface* surface, RenderedText& text) {
    const Uint32 mask = surface->format->Amask;
    if (surface->format->BytesPerPixel != 4 || mask == 0) {
        text.inkRight = surface->w;
        text.inkBottom = surface->h;
        return;
    }
    // The box starts inside out and its right and bottom are exclusive: a single inked pixel at
    // (3, 5) gives 3, 5, 4, 6.
    int left = surface->w, top = surface->h, right = 0, bottom = 0;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & mask) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = y + 1;
        }
    }
    SDL_UnlockSurface(surface);
    // With no ink, right stays 0 and the text keeps the box it came with.
    if (right > left) text = {text.texture, text.width, text.height, left, top, right, bottom};
}

}  // namespace

std::size_t TextRenderer::KeyHash::operator()(const KeyView& key) const {
    std::size_t h = std::hash<std::string_view>{}(key.text);
    h = mix(h, std::hash<std::string_view>{}(key.fontName));
    h = mix(h, std::hash<const void*>{}(key.renderer));
    h = mix(h, static_cast<std::size_t>(key.pixelSize));
    h = mix(h, key.colour);
    return mix(h, key.rightToLeft ? 1 : 0);
}

// Goes through the view so a stored key and a lookup view hash alike; otherwise find would miss
// entries that are there.
std::size_t TextRenderer::KeyHash::operator()(const Key& key) const {
    return (*this)(view(key));
}

// Compares the same fields the hash mixes, cheap ones before the strings. A new key field has to
// go into both.
bool TextRenderer::KeyEqual::operator()(const KeyView& a, const KeyView& b) const {
    return a.renderer == b.renderer && a.pixelSize == b.pixelSize && a.colour == b.colour &&
           a.rightToLeft == b.rightToLeft && a.text == b.text && a.fontName == b.fontName;
}

// The rasterizer keeps a reference to locator_, so locator_ must be constructed first.
TextRenderer::TextRenderer(Log& log, std::optional<std::filesystem::path> fontConfigFile,
                           std::filesystem::path keptFontAnswers)
    : log_(log),
      locator_(log, std::move(fontConfigFile), std::move(keptFontAnswers)),
      rasterizer_(log, locator_) {
    // Typical screens show a few dozen labels; room for them up front avoids rehashing
    // while the first scenes come up.
    cache_.reserve(256);
}

// The renderers must still exist here, since SDL destroys a renderer's textures along with it.
TextRenderer::~TextRenderer() {
    clear();
}

void TextRenderer::clear() {
    for (auto& [key, entry] : cache_) {
        if (entry.text.texture != nullptr) SDL_DestroyTexture(entry.text.texture);
    }
    cache_.clear();
    fits_.clear();
}

bool TextRenderer::addFontFile(const std::filesystem::path& file) {
    if (!locator_.addFontFile(file)) return false;
    rasterizer_.forgetFallbacks();
    clear();
    return true;
}

RenderedText TextRenderer::render(SDL_Renderer* renderer, std::string_view utf8,
                                  const TextStyle& style) {
    if (renderer == nullptr || utf8.empty()) return {};
    // Only borrows the caller's strings, so a hit copies no text.
    const KeyView lookup{renderer,         utf8, style.fontName, style.pixelSize, packColour(style),
                         style.rightToLeft};
    if (auto it = cache_.find(lookup); it != cache_.end()) {
        it->second.lastUsedFrame = frame_;
        return it->second.text;
    }

    // Misses are cached too, even when nothing could be drawn, so a label whose font is
    // missing is not retried every frame.
    Entry entry;
    entry.lastUsedFrame = frame_;
    if (SDL_Surface* surface = rasterizer_.rasterize(utf8, style)) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            entry.text = {texture, surface->w, surface->h};
            findInk(surface, entry.text);
        } else if (!textureFailureLogged_) {
            textureFailureLogged_ = true;
            log_.error(std::string("cannot make a texture for text: ") + SDL_GetError());
        }
        SDL_FreeSurface(surface);
    }
    // The stored key needs its own copies because it outlives the caller's strings.
    Key key{renderer,        std::string(utf8), std::string(style.fontName),
            style.pixelSize, lookup.colour,     style.rightToLeft};
    return cache_.emplace(std::move(key), entry).first->second.text;
}

// The result points into fits_, or at the caller's text when that is empty. Colour is left out of
// the key because it does not affect width.
std::string_view TextRenderer::fitWithEllipsis(std::string_view utf8, const TextStyle& style,
                                               int maxWidth) {
    if (utf8.empty()) return utf8;
    fitKey_.assign(style.fontName);
    fitKey_ += '\0';
    fitKey_ += std::to_string(style.pixelSize);
    fitKey_ += style.rightToLeft ? "r" : "l";
    fitKey_ += std::to_string(maxWidth);
    // Without this separator, width 15 with text "0x" and width 150 with text "x" would share a
    // key.
    fitKey_ += '\0';
    fitKey_ += utf8;
    if (auto it = fits_.find(fitKey_); it != fits_.end()) {
        it->second.lastUsedFrame = frame_;
        return it->second.shown;
    }
    Fit fit;
    fit.lastUsedFrame = frame_;
    auto width = [&](std::string_view text) { return rasterizer_.measure(text, style); };
    fit.shown =
        width(utf8) <= maxWidth ? std::string(utf8) : cutWithEllipsis(utf8, maxWidth, width);
    return fits_.emplace(fitKey_, std::move(fit)).first->second.shown;
}

std::optional<Surface> TextRenderer::renderToSurface(std::string_view utf8,
                                                     const TextStyle& style) {
    SDL_Surface* drawn = rasterizer_.rasterize(utf8, style);
    if (drawn == nullptr) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (rgba == nullptr) return std::nullopt;
    Surface result;
    result.width = rgba->w;
    result.height = rgba->h;
    result.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because SDL may pad rows, while the result is tightly packed.
        std::memcpy(result.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return result;
}

void TextRenderer::endFrame() {
    ++frame_;
    rasterizer_.endFrame();
    if (locator_.lookups() != fontLookupsSeen_) {
        fontLookupsSeen_ = locator_.lookups();
        // Each new lookup restarts the quiet count; the equality test below then fires once per
        // quiet spell, not every frame after it.
        fontLookupFrame_ = frame_;
    } else if (frame_ - fontLookupFrame_ == kRestFontsAfterFrames) {
        locator_.rest();
    }
    // Earlier than this the subtraction would wrap to a huge number and evict everything.
    if (frame_ <= kEvictAfterFrames) return;
    const std::uint64_t oldest = frame_ - kEvictAfterFrames;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.lastUsedFrame < oldest) {
            if (it->second.text.texture != nullptr) SDL_DestroyTexture(it->second.text.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(fits_, [&](const auto& fit) { return fit.second.lastUsedFrame < oldest; });
}

}  // namespace qv::sdl
