#include "platform/sdl/window/picture_painter.hpp"

#include <algorithm>

#include "platform/sdl/window/icon_pictures.hpp"
#include "platform/sdl/window/shape_pictures.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {

PicturePainter::PicturePainter(Log& log) : log_(log) {
    reported_.reserve(16);
}

bool PicturePainter::paint(const PictureStyle& s, std::string_view picture) {
    if (picture == "square") {
        paintShape(s, ShapeKind::Square);
    } else if (picture == "diamond") {
        paintShape(s, ShapeKind::Diamond);
    } else if (picture == "circle") {
        paintShape(s, ShapeKind::Circle);
    } else if (picture == "triangle") {
        paintShape(s, ShapeKind::Triangle);
    } else if (picture == "rayBullet") {
        paintRayBullet(s);
    } else if (picture == "dot") {
        paintDot(s);
    } else if (picture == "explosion") {
        paintExplosion(s);
    } else if (picture == "hitEffect") {
        paintHitEffect(s);
    } else if (picture == "tutorialSquare") {
        paintTutorialSquare(s);
    } else if (picture == "medalBronze") {
        paintMedal(s, MedalTier::Bronze);
    } else if (picture == "medalSilver") {
        paintMedal(s, MedalTier::Silver);
    } else if (picture == "medalGold") {
        paintMedal(s, MedalTier::Gold);
    } else if (picture == "panel") {
        paintPanel(s);
    } else if (picture.starts_with("button:")) {
        if (!paintButton(s, picture.substr(7))) {
            reportUnknown(picture);
            return false;
        }
    } else {
        paintPlaceholder(s);
        reportUnknown(picture);
        return false;
    }
    return true;
}

void PicturePainter::reportUnknown(std::string_view picture) {
    if (std::find(reported_.begin(), reported_.end(), picture) != reported_.end()) return;
    reported_.emplace_back(picture);
    log_.warning("no drawing for the picture \"" + std::string(picture) +
                 "\"; it shows as a plain card");
}

}  // namespace qv::sdl
