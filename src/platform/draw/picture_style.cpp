/*
 * Builds the shapes pictures share by deriving further outlines from one outline and handing them
 * to the canvas, which joins them point by point.
 */
#include "platform/draw/picture_style.hpp"

#include <algorithm>

namespace qv {

void glow(const PictureStyle& s, const Points& outline, float widthPixels, float alpha) {
    Halo halo = haloOf(outline);
    Rgba inner = toRgba(s.color, alpha);
    Rgba clear = inner.withAlpha(0);
    // Ring 0 repeats corner points as the outer rings do; the plain outline would not pair with
    // them.
    Points edge = halo.ring(0);
    if (s.richGlow) {
        // With widthPixels 10 the alpha falls to 45% at 4.5 pixels and to nothing at 14.
        Points mid = halo.ring(widthPixels * 0.45f);
        s.canvas.band(edge, inner, mid, inner.withAlpha(0.45f));
        s.canvas.band(mid, inner.withAlpha(0.45f), halo.ring(widthPixels * 1.4f), clear);
    } else {
        // Where fill rate is dear the glow stays close: its pixels are the frame's costliest.
        s.canvas.band(edge, inner, halo.ring(widthPixels * 0.6f), clear);
    }
}

void body(const PictureStyle& s, const Points& outline, Color fill, Color rim, float rimPixels) {
    Vec2 c = s.at.centre;
    // grownBy keeps count and order, so the rim band pairs each point with its own.
    Points inner = grownBy(outline, c, -rimPixels);
    float alpha = fill.a;
    s.canvas.fan(c, toRgba(lighten(fill, 0.3f), alpha), inner.span(), toRgba(fill, alpha));
    s.canvas.band(inner, toRgba(rim, alpha), outline, toRgba(rim, alpha));
}

void paintPlaceholder(const PictureStyle& s) {
    Points outline = roundedRectPoints(s.at, s.at.extent() * 0.2f);
    body(s, outline, s.color, lighten(s.color, 0.35f), std::max(2.0f, s.at.extent() * 0.05f));
}

}  // namespace qv
