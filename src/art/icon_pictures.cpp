/*
 * Draws medals, panels and round icon buttons from polygons, bands, fans and lines on the style's
 * canvas. Positions and radii are mostly fractions of the placement's axes, with positive y
 * pointing up, while stroke widths, rims and glows are sized in pixels from its extent. Painters
 * build an outline, shrink it towards the centre and fill the parts; later calls lie over earlier
 * ones, so the order of drawing matters.
 */
#include "art/icon_pictures.hpp"

#include <algorithm>
#include <cmath>

namespace qv::art {

namespace {

struct Metal {
    Color light, base, dark;
};

Metal metal(MedalTier tier) {
    switch (tier) {
        case MedalTier::Gold:
            return {{1.0f, 0.93f, 0.6f, 1}, {0.98f, 0.76f, 0.16f, 1}, {0.72f, 0.5f, 0.04f, 1}};
        case MedalTier::Silver:
            return {{0.97f, 0.97f, 1.0f, 1}, {0.76f, 0.78f, 0.82f, 1}, {0.48f, 0.5f, 0.56f, 1}};
        case MedalTier::Bronze:
            break;
    }
    return {{0.96f, 0.74f, 0.52f, 1}, {0.8f, 0.5f, 0.22f, 1}, {0.52f, 0.3f, 0.12f, 1}};
}

// Maps the centre through the unscaled axes, then scales them, so sx and sy change the size about
// the new centre without moving it; unequal factors make a circle an ellipse.
Placement sub(const Placement& at, Vec2 centre, float sx, float sy) {
    return {at.at(centre), {at.axisX.x * sx, at.axisX.y * sx}, {at.axisY.x * sy, at.axisY.y * sy}};
}

float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

void disc(const PictureStyle& s, const Placement& at, float radius, Rgba color) {
    Points p = circlePoints(at, radius, circleSegments(at.extent() * radius * 2));
    s.canvas.polygon(p, color);
}

// The radius is a fraction of the placement but the width is in pixels, taken inwards so the outer
// edge stays at the radius.
void ring(const PictureStyle& s, const Placement& at, float radius, float widthPixels, Rgba c) {
    Points outer = circlePoints(at, radius, circleSegments(at.extent() * radius * 2));
    s.canvas.band(grownBy(outer, at.centre, -widthPixels), c, outer, c);
}

void paintIcon(const PictureStyle& s, Icon icon, Rgba ink) {
    const Placement& at = s.at;
    // At an extent of 100 this is 5.5 pixels; below about 36 the floor of 2 holds.
    float stroke = std::max(2.0f, at.extent() * 0.055f);
    if (icon == Icon::Play) {
        const Vec2 p[] = {{-0.1f, 0.2f}, {-0.1f, -0.2f}, {0.21f, 0}};
        s.canvas.polygon(polygonPoints(at, p), ink);
    } else if (icon == Icon::Song) {
        // Widened to 0.094, the note's head reaches x 0.034 and so meets the stem at 0.03.
        disc(s, sub(at, {-0.06f, -0.13f}, 1.25f, 1), 0.075f, ink);
        s.canvas.line(at.at(0.03f, -0.12f), at.at(0.03f, 0.2f), stroke, ink);
        const Vec2 flag[] = {{0.03f, 0.2f}, {0.03f, 0.11f}, {0.17f, 0.05f}, {0.17f, 0.13f}};
        s.canvas.polygon(polygonPoints(at, flag), ink);
    } else if (icon == Icon::Leaderboard) {
        const float bars[3][3] = {
            {-0.18f, -0.07f, 0.02f}, {-0.055f, 0.055f, 0.19f}, {0.07f, 0.18f, -0.05f}};
        for (auto& b : bars) {
            const Vec2 p[] = {{b[0], -0.17f}, {b[1], -0.17f}, {b[1], b[2]}, {b[0], b[2]}};
            s.canvas.polygon(polygonPoints(at, p), ink);
        }
    } else if (icon == Icon::Share) {
        const Vec2 nodes[] = {{0.12f, 0.14f}, {-0.12f, 0}, {0.12f, -0.14f}};
        s.canvas.line(at.at(nodes[1]), at.at(nodes[0]), stroke, ink);
        s.canvas.line(at.at(nodes[1]), at.at(nodes[2]), stroke, ink);
        for (Vec2 n : nodes) disc(s, sub(at, n, 1, 1), 0.06f, ink);
    } else if (icon == Icon::Rate) {
        s.canvas.fan(at.at(0, 0.01f), ink, starPoints(at, {0, 0.01f}, 0.23f), ink);
    } else if (icon == Icon::Website) {
        ring(s, at, 0.21f, stroke, ink);
        ring(s, sub(at, {0, 0}, 0.45f, 1), 0.21f, stroke * 0.8f, ink);
        s.canvas.line(at.at(-0.21f, 0), at.at(0.21f, 0), stroke * 0.8f, ink);
        // At height 0.11 a circle of radius 0.21 reaches about 0.179 to each side, so ends at 0.17
        // stay inside the ring.
        s.canvas.line(at.at(-0.17f, 0.11f), at.at(0.17f, 0.11f), stroke * 0.7f, ink);
        s.canvas.line(at.at(-0.17f, -0.11f), at.at(0.17f, -0.11f), stroke * 0.7f, ink);
    } else if (icon == Icon::Back) {
        // The shaft runs 0.02 past the head's back edge at -0.04, leaving no gap.
        s.canvas.line(at.at(0.19f, 0), at.at(-0.06f, 0), stroke * 1.2f, ink);
        const Vec2 head[] = {{-0.2f, 0}, {-0.04f, 0.15f}, {-0.04f, -0.15f}};
        s.canvas.polygon(polygonPoints(at, head), ink);
    }
}

}  // namespace

void paintMedal(const PictureStyle& s, MedalTier tier) {
    Metal m = metal(tier);
    m = {tint(m.light, s.color), tint(m.base, s.color), tint(m.dark, s.color)};
    const Placement& at = s.at;
    float px = at.extent();

    // Ribbon: two tails in a V behind the disc, one red and one blue.
    const Vec2 left[] = {{-0.36f, 0.5f}, {-0.14f, 0.5f}, {0.06f, 0.02f}, {-0.12f, -0.04f}};
    const Vec2 right[] = {{0.14f, 0.5f}, {0.36f, 0.5f}, {0.12f, -0.04f}, {-0.06f, 0.02f}};
    s.canvas.polygon(polygonPoints(at, left), toRgba(tint({0.78f, 0.12f, 0.2f, 1}, s.color)));
    s.canvas.polygon(polygonPoints(at, right), toRgba(tint({0.16f, 0.32f, 0.7f, 1}, s.color)));

    // Centred at -0.13 with radius 0.36, the disc spans y -0.49 to 0.23 and covers the ribbon's
    // lower ends.
    Placement discAt = sub(at, {0, -0.13f}, 1, 1);
    Points outline = circlePoints(discAt, 0.36f, circleSegments(px * 0.72f));
    PictureStyle glowStyle = s;
    glowStyle.color = m.base;
    glow(glowStyle, outline, px * 0.12f, 0.45f);
    Points inner = grownBy(outline, discAt.centre, -px * 0.05f);
    s.canvas.band(inner, toRgba(m.dark), outline, toRgba(m.dark));
    // The light falls from the top left.
    s.canvas.fan(discAt.at(-0.1f, 0.1f), toRgba(m.light), inner, toRgba(m.base));
    s.canvas.fan(discAt.centre, toRgba(m.dark), starPoints(discAt, {0, 0}, 0.19f),
                 toRgba(darken(m.base, 0.1f)));
    // Smaller and shifted up and left, this star leaves more of the first one showing at the lower
    // right.
    s.canvas.fan(discAt.at(-0.01f, 0.02f), toRgba(m.light),
                 starPoints(discAt, {-0.01f, 0.02f}, 0.16f), toRgba(m.base));
}

void paintPanel(const PictureStyle& s) {
    float radius = s.at.extent() * 0.1f;
    Points outline = roundedRectPoints(s.at, radius);
    float edge = std::max(2.0f, s.at.extent() * 0.015f);
    Points inner = grownBy(outline, s.at.centre, -edge);
    s.canvas.polygon(inner, toRgba(s.color));
    // The factor rises as the panel gets more transparent: alpha 1 gives 0.6, 0.8 gives 0.75, and
    // 0.6 or less gives 1. The 0.01 floor avoids a division by zero.
    Rgba rim = toRgba(lighten(s.color, 0.5f), std::min(1.0f, 0.6f / std::max(s.color.a, 0.01f)));
    s.canvas.band(inner, rim, outline, rim);
}

void paintButton(const PictureStyle& s, Icon icon) {
    float px = s.at.extent();
    Points outline = circlePoints(s.at, 0.5f, circleSegments(px));
    glow(s, outline, px * 0.18f, 0.4f);
    body(s, outline, s.color, lighten(s.color, 0.45f), std::max(2.0f, px * 0.05f));
    // Pure yellow, at about 0.93, gets dark ink and pure red, at 0.21, white. The ink takes the
    // button's alpha, so both fade together.
    Color ink = luminance(s.color) > 0.7f ? Color{0.08f, 0.1f, 0.22f, s.color.a}
                                          : Color{1, 1, 1, s.color.a};
    paintIcon(s, icon, toRgba(ink));
}

}  // namespace qv::art
