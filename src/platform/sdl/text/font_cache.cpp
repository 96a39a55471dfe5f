#include "platform/sdl/text/font_cache.hpp"

#include <SDL_ttf.h>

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
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::open(const FontFile& file, int pixelSize) {
    if (!ready_ || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(file.path, file.faceIndex, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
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
    fonts_.emplace(std::move(key), font);
    return font;
}

}  // namespace qv::sdl
