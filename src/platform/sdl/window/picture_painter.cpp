/*
 * Tries the book's drawing first and falls back to a placeholder card, so a sprite with an unknown
 * picture still shows. The id is then remembered, so a picture painted again every frame is logged
 * once.
 */
#include "platform/sdl/window/picture_painter.hpp"

#include <algorithm>
#include <string>

#include "platform/services/log.hpp"

namespace qv::sdl {

PicturePainter::PicturePainter(Log& log, PictureBook& book) : log_(log), book_(book) {
    reported_.reserve(16);
}

bool PicturePainter::paint(const PictureStyle& s, PictureId picture) {
    if (book_.paint(s, picture)) return true;
    paintPlaceholder(s);
    reportUnknown(picture);
    return false;
}

void PicturePainter::reportUnknown(PictureId picture) {
    if (std::find(reported_.begin(), reported_.end(), picture) != reported_.end()) return;
    reported_.push_back(picture);
    log_.warning("no drawing for the picture \"" + std::string(picture.name) +
                 "\"; it shows as a plain card");
}

}  // namespace qv::sdl
