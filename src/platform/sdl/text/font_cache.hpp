#pragma once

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
// so each face is parsed once however many labels use it.
class FontCache {
  public:
    explicit FontCache(Log& log);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    bool ready() const { return ready_; }
    // Null when SDL_ttf is not running or the file cannot be opened (logged once per font).
    _TTF_Font* open(const FontFile& file, int pixelSize);

  private:
    Log& log_;
    bool ready_ = false;
    std::map<std::tuple<std::string, int, int>, _TTF_Font*> fonts_;
};

}  // namespace qv::sdl
