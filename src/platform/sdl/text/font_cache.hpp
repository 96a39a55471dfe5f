#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/sdl/text/font_locator.hpp"

struct _TTF_Font;

namespace qv {
class Log;
}

namespace qv::sdl {

// Owns SDL_ttf for its lifetime and every font opened through it, one per (file, face, size),
// so each face is parsed once however many labels use it. A font no label has used for a few
// seconds is closed (its face tables, glyph cache and shaper, 50-150 kB each, most of them
// from the scenes before): the next label that needs it opens it again.
class FontCache {
  public:
    explicit FontCache(Log& log);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    bool ready() const { return ready_; }
    // Null when SDL_ttf is not running or the file cannot be opened (logged once per font).
    _TTF_Font* open(const FontFile& file, int pixelSize);
    // After each drawn frame; closes the fonts unused for kCloseAfterFrames.
    void endFrame();
    std::size_t openCount() const;

    static constexpr std::uint64_t kCloseAfterFrames = 300;

  private:
    Log& log_;
    bool ready_ = false;
    struct Open {
        _TTF_Font* font = nullptr;  // null: it could not be opened (said once)
        std::uint64_t lastUsed = 0;
    };
    std::map<std::tuple<std::string, int, int>, Open> fonts_;
    std::uint64_t frame_ = 0;
};

}  // namespace qv::sdl
