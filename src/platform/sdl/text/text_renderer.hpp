#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sdl/text/font_locator.hpp"
#include "platform/sdl/text/surface.hpp"
#include "platform/sdl/text/text_rasterizer.hpp"
#include "platform/sdl/text/text_style.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace qv {
class Log;
}

namespace qv::sdl {

// Draws the game's labels into textures and keeps them while they are in use: a label that
// does not change costs one hash lookup a frame. Destroy it (or call clear()) before the
// SDL_Renderer its textures belong to.
class TextRenderer {
  public:
    // A label not drawn for this many frames (about two seconds at 60 Hz) lets its texture go.
    static constexpr std::uint64_t kEvictAfterFrames = 120;
    // fontconfig rests after this many frames without a look-up (see FontLocator::rest): a
    // scene finds its faces in its first frames.
    static constexpr std::uint64_t kRestFontsAfterFrames = 120;

    // Starts SDL_ttf and fontconfig; if either fails, text is simply not drawn. The faces found
    // are kept in `keptFontAnswers` for the next start (see FontLocator).
    explicit TextRenderer(Log& log, std::optional<std::filesystem::path> fontConfigFile = {},
                          std::filesystem::path keptFontAnswers = {});
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The label as a texture (empty result when there is nothing to draw).
    RenderedText render(SDL_Renderer* renderer, std::string_view utf8, const TextStyle& style);
    // `utf8` as it fits in `maxWidth` pixels in `style`: itself when it does, else cut after
    // the last whole character that leaves room for an ellipsis (see ellipsis_cut.hpp). Kept
    // like the textures, so an unchanged label measures nothing; the view is valid until the
    // next endFrame() or clear().
    std::string_view fitWithEllipsis(std::string_view utf8, const TextStyle& style, int maxWidth);
    // The label in memory, uncached; for tools and tests.
    std::optional<Surface> renderToSurface(std::string_view utf8, const TextStyle& style);
    // The pixels `render` makes its texture of, uncached: a new ARGB8888 surface the caller
    // frees with SDL_FreeSurface; null when there is nothing to draw.
    SDL_Surface* rasterize(std::string_view utf8, const TextStyle& style) {
        return rasterizer_.rasterize(utf8, style);
    }

    void endFrame();
    void clear();  // drops every texture, e.g. before the renderer is recreated
    // A font file that came after the start: the letters it has that no font had before are
    // drawn from it from the next frame on (every label is drawn again). False when it cannot
    // be read.
    bool addFontFile(const std::filesystem::path& file);
    std::size_t cachedCount() const { return cache_.size(); }
    std::size_t openFonts() const { return rasterizer_.openFonts(); }
    FontLocator& fonts() { return locator_; }

  private:
    struct Key {
        const SDL_Renderer* renderer = nullptr;
        std::string text;
        std::string fontName;
        int pixelSize = 0;
        std::uint32_t colour = 0;
        bool rightToLeft = false;
    };
    // The same fields borrowed from the caller, so a lookup needs no copy.
    struct KeyView {
        const SDL_Renderer* renderer = nullptr;
        std::string_view text;
        std::string_view fontName;
        int pixelSize = 0;
        std::uint32_t colour = 0;
        bool rightToLeft = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const;
        std::size_t operator()(const Key& key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const KeyView& a, const KeyView& b) const;
        bool operator()(const Key& a, const Key& b) const { return (*this)(view(a), view(b)); }
        bool operator()(const KeyView& a, const Key& b) const { return (*this)(a, view(b)); }
        bool operator()(const Key& a, const KeyView& b) const { return (*this)(view(a), b); }
    };
    struct Entry {
        RenderedText text;
        std::uint64_t lastUsedFrame = 0;
    };
    static KeyView view(const Key& key) {
        return {key.renderer, key.text, key.fontName, key.pixelSize, key.colour, key.rightToLeft};
    }

    Log& log_;
    FontLocator locator_;
    TextRasterizer rasterizer_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> cache_;
    struct Fit {
        std::string shown;
        std::uint64_t lastUsedFrame = 0;
    };
    // By font, size, direction, width and text in one string; `fitKey_` is rebuilt in place
    // for each lookup, so a kept fit costs no allocation.
    std::unordered_map<std::string, Fit> fits_;
    std::string fitKey_;
    std::uint64_t frame_ = 0;
    std::uint64_t fontLookupsSeen_ = 0;
    std::uint64_t fontLookupFrame_ = 0;
    bool textureFailureLogged_ = false;
};

}  // namespace qv::sdl
