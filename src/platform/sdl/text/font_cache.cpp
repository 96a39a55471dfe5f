#include "platform/sdl/text/font_cache.hpp"

#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/services/log.hpp"

namespace qv::sdl {

FontCache::FontCache(Log& log) : log_(log) {
    ready_ = TTF_Init() == 0;
    if (!ready_) {
        log_.error(std::string("SDL_ttf did not start (") + TTF_GetError() +
                   "); text will not be drawn");
    }
}

FontCache::~FontCache() {
    for (auto& [key, open] : fonts_) {
        if (open.font != nullptr) TTF_CloseFont(open.font);
    }
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::open(const FontFile& file, int pixelSize) {
    if (!ready_ || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(file.path, file.faceIndex, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    // At SDL_ttf's 72 dpi a point is a pixel, so the label's pixel size is the em size.
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.faceIndex);
    if (font == nullptr) {
        log_.error("cannot open font " + file.path + " face " + std::to_string(file.faceIndex) +
                   ": " + TTF_GetError());
    } else {
        // Light hinting keeps the outlines' shapes (Arabic and Devanagari suffer from full
        // hinting) while still snapping heights to pixels.
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts_.emplace(std::move(key), Open{font, frame_});
    return font;
}

void FontCache::endFrame() {
    ++frame_;
    // Once a second is soon enough.
    if (frame_ <= kCloseAfterFrames || frame_ % 60 != 0) return;
    bool closed = false;
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (it->second.font != nullptr && it->second.lastUsed + kCloseAfterFrames < frame_) {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
            closed = true;
        } else {
            ++it;
        }
    }
#if defined(__GLIBC__)
    // Small blocks: glibc keeps them as free heap unless asked to give it back.
    if (closed) malloc_trim(0);
#else
    (void)closed;
#endif
}

std::size_t FontCache::openCount() const {
    std::size_t n = 0;
    for (const auto& [key, open] : fonts_) n += open.font != nullptr ? 1 : 0;
    return n;
}

}  // namespace qv::sdl
