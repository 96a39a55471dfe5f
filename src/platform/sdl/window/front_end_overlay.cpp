/*
 * Draws the signs and the share sheet that lie over a finished frame. One draw call adds the
 * wanted signs to a shared canvas, lets the sheet draw with the same canvas and labels, then
 * flushes the canvas and ends the labels' frame. Both signs are sized from the screen's height and
 * placed in pixels with y running down.
 */
#include "platform/sdl/window/front_end_overlay.hpp"

#include <algorithm>
#include <array>

#include "platform/draw/placement.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"

namespace qv::sdl {

FrontEndOverlay::FrontEndOverlay(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), geometry_(renderer), canvas_(geometry_, 4096), labels_(renderer, text) {}

void FrontEndOverlay::draw(DesktopShareSheet& sheet, bool muted, const Screen& screen, double now,
                           bool paused) {
    if (muted) drawMuted(screen);
    if (paused) drawPaused(screen);
    // The sheet comes after the signs, so it lies over them where they meet.
    sheet.draw(renderer_, canvas_, labels_, screen, now);
    canvas_.flush();
    labels_.endFrame();
}

void FrontEndOverlay::drawMuted(const Screen& screen) {
    // At 720 pixels of height the size is 43.2 and the margin 19.4, which puts the centre about 41
    // pixels from the left and bottom edges; below 200 pixels the 12 takes over.
    const float s = std::max(12.0f, float(screen.height) * 0.06f);  // the sign's size
    const float m = s * 0.45f;                                      // its margin
    const Vec2 c{m + s * 0.5f, float(screen.height) - m - s * 0.5f};
    // A dark disc so the sign reads over stars and shapes alike.
    Placement disc{c, {s, 0}, {0, -s}};
    Points round = circlePoints(disc, 0.62f, 28);
    canvas_.fan(c, toRgba(Color{0.04f, 0.05f, 0.12f, 0.75f}), round,
                toRgba(Color{0.04f, 0.05f, 0.12f, 0.6f}));
    Rgba ink = toRgba(Color{0.95f, 0.96f, 1, 0.95f});
    const float u = s / 10.0f;
    // The speaker: a box and its cone.
    std::array<Vec2, 4> cone = {
        Vec2{c.x - 3.6f * u, c.y - 1.4f * u}, Vec2{c.x - 1.2f * u, c.y - 1.4f * u},
        Vec2{c.x + 1.6f * u, c.y - 3.8f * u}, Vec2{c.x + 1.6f * u, c.y + 3.8f * u}};
    std::array<Vec2, 4> cone2 = {cone[1], Vec2{c.x - 1.2f * u, c.y + 1.4f * u},
                                 Vec2{c.x - 3.6f * u, c.y + 1.4f * u}, cone[0]};
    // Cone and box (cone2) share the edge at c.x - 1.2u without overlapping: the ink is slightly
    // see-through, so pixels covered twice would look different.
    canvas_.polygon(std::array<Vec2, 4>{cone[1], cone[2], cone[3], cone2[1]}, ink);
    canvas_.polygon(cone2, ink);
    // The cross.
    const float w = std::max(1.5f, 0.9f * u);
    canvas_.line({c.x + 2.6f * u, c.y - 1.8f * u}, {c.x + 5.2f * u, c.y + 1.8f * u}, w, ink);
    canvas_.line({c.x + 2.6f * u, c.y + 1.8f * u}, {c.x + 5.2f * u, c.y - 1.8f * u}, w, ink);
}

void FrontEndOverlay::drawPaused(const Screen& screen) {
    const float s = std::max(24.0f, float(screen.height) * 0.14f);  // the disc's size
    const Vec2 c{float(screen.width) * 0.5f, float(screen.height) * 0.5f};
    Placement disc{c, {s, 0}, {0, -s}};
    Points round = circlePoints(disc, 0.5f, 40);
    canvas_.fan(c, toRgba(Color{0.04f, 0.05f, 0.12f, 0.8f}), round,
                toRgba(Color{0.04f, 0.05f, 0.12f, 0.65f}));
    Rgba ink = toRgba(Color{0.95f, 0.96f, 1, 0.95f});
    const float u = s / 10.0f;
    // At 720 pixels of height u is 10.08, so the bars are about 15 wide, 52 tall and 17 apart.
    for (float x : {-1.6f, 1.6f})
        canvas_.quad(
            {c.x + (x - 0.75f) * u, c.y - 2.6f * u}, {c.x + (x + 0.75f) * u, c.y - 2.6f * u},
            {c.x + (x + 0.75f) * u, c.y + 2.6f * u}, {c.x + (x - 0.75f) * u, c.y + 2.6f * u}, ink);
}

}  // namespace qv::sdl
