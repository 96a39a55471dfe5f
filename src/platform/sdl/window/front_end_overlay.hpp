#pragma once
#include "platform/camera.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/sdl/window/label_painter.hpp"
#include "platform/sdl/window/sdl_geometry.hpp"

struct SDL_Renderer;

namespace qv::sdl {

class DesktopShareSheet;
class TextRenderer;

// What the window draws over the game after the frame is drawn and captured, so none of it is
// ever in a shared picture: the share sheet and its notice, the muted sign, and the paused sign
// while the window is in the background (time stands still then).
class FrontEndOverlay {
  public:
    FrontEndOverlay(SDL_Renderer* renderer, TextRenderer& text);
    void draw(DesktopShareSheet& sheet, bool muted, const Screen& screen, double now,
              bool paused = false);
    // Where the boxes of what it draws are noted (the frame painter's drawnOver), so a window
    // that keeps its backdrop between frames puts it back under them; null: nowhere. The share
    // sheet's picture lies inside the dimming that covers the whole screen while it shows.
    void setDamage(DamageRegion* damage) {
        geometry_.setDamage(damage);
        labels_.setDamage(damage);
    }

  private:
    // A small crossed-out speaker in the bottom-left corner while the sound is off.
    void drawMuted(const Screen& screen);
    // Two bars on a dark disc in the middle of the screen, over the frame the game stopped at.
    void drawPaused(const Screen& screen);

    SDL_Renderer* renderer_;
    SdlGeometry geometry_;
    VertexCanvas canvas_;
    LabelPainter labels_;
};

}  // namespace qv::sdl
