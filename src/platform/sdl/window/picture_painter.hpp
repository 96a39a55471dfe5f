#pragma once
#include <vector>

#include "platform/content_id.hpp"
#include "platform/draw/picture_book.hpp"

namespace qv {
class Log;
}

namespace qv::sdl {

// Draws a sprite's picture from the game's picture book. An id without a drawing gets a
// rounded card of the sprite's colour and one log line.
class PicturePainter {
  public:
    PicturePainter(Log& log, PictureBook& book);
    // False when the id has no drawing of its own.
    bool paint(const PictureStyle& style, PictureId picture);
    PictureBook& book() { return book_; }

  private:
    void reportUnknown(PictureId picture);

    Log& log_;
    PictureBook& book_;
    std::vector<PictureId> reported_;
};

}  // namespace qv::sdl
