#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/window/surface_blend.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace qv::sdl {

// Labels as they land on the screen (at their drawn size and fade), kept for blending straight
// into the software renderer's window surface. SDL's own copy of a text texture goes through a
// generic blitter that costs a few nanoseconds a pixel, more when the label is stretched; the
// picture here is made once by that same copy (so a stretched label samples the same pixels)
// and then blended by the wide blender, a fraction of a nanosecond a pixel.
class LabelPictures {
  public:
    // A label unused for this many frames (a second) lets its picture go; a faded one as soon
    // as a frame passes without it, as a fade shows each of its steps once.
    static constexpr std::uint64_t kEvictAfterFrames = 60;

    explicit LabelPictures(SDL_Renderer* renderer) : renderer_(renderer) {}

    // What tells one drawn label from another.
    struct Key {
        std::string text, fontName;
        int pixelSize = 0;
        std::uint32_t colour = 0;
        bool rightToLeft = false;
        int width = 0, height = 0;  // as drawn, stretch included
        std::uint8_t alpha = 255;
        bool operator==(const Key&) const = default;
    };
    // The label copied at the key's size and fade, made now from `texture` (the text
    // module's for the key's text and style) if it is not kept. Null when it cannot be made.
    const BlendPicture* find(const Key& key, SDL_Texture* texture);
    void endFrame();
    std::size_t size() const { return entries_.size(); }

  private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        BlendPicture picture;
        std::uint64_t lastUsed = 0;
    };
    BlendPicture make(const Key& key, SDL_Texture* texture);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t frame_ = 0;
};

// `texture` at `width` x `height`, faded to `alpha`, as SDL's copy of it to the screen samples
// it: made by that same copy into a texture of that size and read back into `pixels` (rows of
// `width` straight-alpha ARGB8888 pixels). False when it cannot be made.
bool copyAsDrawn(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height,
                 std::uint8_t alpha, std::vector<std::uint32_t>& pixels);

}  // namespace qv::sdl
