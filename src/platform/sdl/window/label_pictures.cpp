#include "platform/sdl/window/label_pictures.hpp"

#include <SDL.h>

#include <functional>

namespace qv::sdl {

std::size_t LabelPictures::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(k.fontName));
    mix(std::size_t(k.pixelSize));
    mix(k.colour);
    // Height takes the bits from 4 up and width those from 20 up, so a height of 30 adds 480 and
    // leaves the lowest bit to the direction flag.
    mix((std::size_t(k.width) << 20) ^ (std::size_t(k.height) << 4) ^ std::size_t(k.rightToLeft));
    mix(k.alpha);
    return h;
}

const BlendPicture* LabelPictures::find(const Key& key, SDL_Texture* texture) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        BlendPicture made = make(key, texture);
        if (made.empty()) return nullptr;
        it = entries_.emplace(key, Entry{std::move(made), frame_}).first;
    }
    it->second.lastUsed = frame_;
    return &it->second.picture;
}

bool copyAsDrawn(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height,
                 std::uint8_t alpha, std::vector<std::uint32_t>& pixels) {
    SDL_Texture* drawn = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
    if (!drawn) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, drawn);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    // Copied, not blended: the texture's colours and its alpha (faded as on the screen) land
    // as they are, sampled as a stretched copy to the screen samples them.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 was = 255;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureAlphaMod(texture, &was);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_Rect to{0, 0, width, height};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureAlphaMod(texture, was);
    pixels.resize(std::size_t(width) * std::size_t(height));
    bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                     width * 4) == 0;
    SDL_SetRenderTarget(renderer, previous);
    SDL_DestroyTexture(drawn);
    return read;
}

BlendPicture LabelPictures::make(const Key& key, SDL_Texture* texture) {
    int w = key.width, h = key.height;
    if (!copyAsDrawn(renderer_, texture, w, h, key.alpha, pixels_)) return {};
    BlendPicture made(pixels_.data(), w, w, h);
    // The read-back buffer is kept for the next label unless a large one (the title) grew
    // it: that would stay resident for the rest of the run.
    constexpr std::size_t kKeptScratch = 64 * 1024;
    if (pixels_.capacity() > kKeptScratch) std::vector<std::uint32_t>().swap(pixels_);
    return made;
}

void LabelPictures::endFrame() {
    ++frame_;
    // A few dozen labels at most: looked over every frame.
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::uint64_t unused = frame_ - it->second.lastUsed;
        // The frame has already moved on, so a label used in the frame just ended counts 1: a
        // faded one goes at 2, an opaque one at 61.
        if (unused > (it->first.alpha == 255 ? kEvictAfterFrames : 1))
            it = entries_.erase(it);
        else
            ++it;
    }
}

}  // namespace qv::sdl
