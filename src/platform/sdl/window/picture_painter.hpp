#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/window/picture_style.hpp"

namespace qv {
class Log;
}

namespace qv::sdl {

// Draws a sprite's picture by its name ("square", "button:play", ...). A name without a
// drawing gets a rounded card of the sprite's colour and one log line.
class PicturePainter {
  public:
    explicit PicturePainter(Log& log);
    // False when the name has no drawing of its own.
    bool paint(const PictureStyle& style, std::string_view picture);

  private:
    void reportUnknown(std::string_view picture);

    Log& log_;
    std::vector<std::string> reported_;
};

}  // namespace qv::sdl
