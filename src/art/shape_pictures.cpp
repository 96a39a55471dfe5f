#include "art/shape_pictures.hpp"

#include <algorithm>
#include <cmath>

#include "gamecore/game_numbers.hpp"

namespace qv::art {

namespace {

constexpr Vec2 kSquare[] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
// Narrower than a turned square, so a diamond never reads as a spinning square.
constexpr Vec2 kDiamond[] = {{0, 0.5f}, {-0.36f, 0}, {0, -0.5f}, {0.36f, 0}};
// Centred on its middle rather than its box, so it spins in place.
constexpr Vec2 kTriangle[] = {{0, 0.52f}, {-0.5f, -0.36f}, {0.5f, -0.36f}};

Points shapeOutline(const PictureStyle& s, ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Square:
            return polygonPoints(s.at, kSquare);
        case ShapeKind::Diamond:
            return polygonPoints(s.at, kDiamond);
        case ShapeKind::Triangle:
            return polygonPoints(s.at, kTriangle);
        case ShapeKind::Circle:
            break;
    }
    return circlePoints(s.at, 0.5f, circleSegments(s.at.extent()));
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

void paintDot(const PictureStyle& s) {
    float px = s.at.extent();
    Points rim = circlePoints(s.at, 0.5f, circleSegments(px));
    glow(s, rim, px * 0.45f, 0.55f);
    Color core = s.color;
    body(s, rim, darken(core, 0.06f), lighten(Color{0.75f, 0.88f, 1.0f, core.a}, 0.3f), px * 0.06f);
    // The notch near the rim turns with the dot, so its spin shows even though it is round.
    Color notch = tint(Color{0.08f, 0.1f, 0.22f, 1}, Color{1, 1, 1, core.a});
    Placement small = s.at;
    small.centre = s.at.at(0, 0.3f);
    s.canvas.polygon(circlePoints(small, 0.09f, 12).span(), toRgba(notch));
    Placement tiny = s.at;
    tiny.centre = s.at.at(0, -0.3f);
    s.canvas.polygon(circlePoints(tiny, 0.04f, 8).span(), toRgba(notch, 0.8f));
}

void paintShape(const PictureStyle& s, ShapeKind kind) {
    float px = s.at.extent();
    Points outline = shapeOutline(s, kind);
    glow(s, outline, px * 0.32f, 0.5f);
    body(s, outline, s.color, lighten(s.color, 0.55f), std::max(2.0f, px * 0.08f));
}

void paintTutorialSquare(const PictureStyle& s) {
    paintShape(s, ShapeKind::Square);
    // A pulsing outline that grows out and fades once a second says "tap me".
    float phase = float(std::fmod(s.time, 1.0));
    float k = 1.1f + 0.35f * smooth(phase);
    float alpha = 0.9f * (1 - phase);
    Points ring = polygonPoints(s.at.scaled(k), kSquare);
    float width = std::max(2.0f, s.at.extent() * 0.06f);
    Rgba c = toRgba(lighten(s.color, 0.5f), alpha);
    s.canvas.band(grownBy(ring, s.at.centre, -width), c, ring, c);
}

void paintRayBullet(const PictureStyle& s) {
    // The ray runs along the picture's own (1, 1) diagonal; the head is at the (0.5, 0.5)
    // corner, which the game turns to face the way it flies.
    Vec2 tail = s.at.at(-0.5f, -0.5f), head = s.at.at(0.5f, 0.5f);
    float length = std::hypot(head.x - tail.x, head.y - tail.y);
    float core = std::max(2.0f, length * 0.03f);
    Rgba c = toRgba(s.color);
    s.canvas.line(tail, head, core * 4.5f, c.withAlpha(0), c.withAlpha(0.35f));
    s.canvas.line(tail, head, core * 2.0f, c.withAlpha(0.1f), c.withAlpha(0.8f));
    // The core burns white along most of its length and fades only towards the tail.
    Vec2 knee{tail.x + (head.x - tail.x) * 0.35f, tail.y + (head.y - tail.y) * 0.35f};
    Rgba hot = toRgba(lighten(s.color, 0.8f));
    s.canvas.line(tail, knee, core, toRgba(lighten(s.color, 0.4f), 0.15f), hot.withAlpha(0.9f));
    s.canvas.line(knee, head, core, hot.withAlpha(0.9f), toRgba(lighten(s.color, 0.9f)));
    Placement tip = s.at;
    tip.centre = head;
    float r = core * 1.6f / std::max(s.at.extent(), 1.0f);
    Points dot = circlePoints(tip, r, 10);
    s.canvas.fan(head, toRgba(Color{1, 1, 1, 1}), dot.span(), toRgba(lighten(s.color, 0.6f)));
}

void paintExplosion(const PictureStyle& s) {
    // One burst as long as the explosion shows: a flash, a ring rushing out and shards flying off,
    // all fading out.
    float t = std::clamp(s.age / game_numbers::kExplosionSeconds, 0.0f, 1.0f);
    float fade = 1 - t;
    if (fade <= 0) return;
    float px = s.at.extent();
    Color hot = lighten(s.color, 0.6f);
    Vec2 c = s.at.centre;

    Points flash = circlePoints(s.at, 0.18f + 0.2f * t, 16);
    s.canvas.fan(c, toRgba(hot, fade * fade), flash.span(), toRgba(s.color, 0));

    Points ring = circlePoints(s.at, 0.2f + 0.3f * smooth(t), circleSegments(px));
    float width = px * (0.1f * fade + 0.02f);
    s.canvas.band(grownBy(ring, c, -width), toRgba(hot, fade), grownBy(ring, c, width * 0.6f),
                  toRgba(s.color, 0));

    // Shards scatter in a pattern of their own for each explosion.
    std::uint64_t h = s.seed * 0x9E3779B97F4A7C15ull + 1;
    for (int i = 0; i < 8; ++i) {
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        float jitter = float(h % 1000) / 1000.0f;
        float a = (45.0f * float(i) + 30.0f * jitter) * degToRad;
        float d = 0.12f + (0.28f + 0.12f * jitter) * smooth(t);
        float l = 0.09f * (1 - 0.5f * t);
        Vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y * 0.035f, dir.x * 0.035f};
        Vec2 base{dir.x * d, dir.y * d};
        Vec2 pts[3] = {s.at.at(base.x + dir.x * l, base.y + dir.y * l),
                       s.at.at(base.x + side.x, base.y + side.y),
                       s.at.at(base.x - side.x, base.y - side.y)};
        s.canvas.polygon(pts, toRgba(i % 2 ? hot : s.color, fade));
    }
}

void paintHitEffect(const PictureStyle& s) {
    // A shock ring that widens over its first half second, then stays as a faint mark.
    float t = std::clamp(s.age / 0.5f, 0.0f, 1.0f);
    float fade = 1 - 0.65f * t;
    float px = s.at.extent();
    Vec2 c = s.at.centre;
    Color red{0.95f, 0.18f, 0.15f, s.color.a};
    Color white = lighten(s.color, 1.0f);
    int segments = circleSegments(px);

    Points outer = circlePoints(s.at, 0.34f + 0.14f * smooth(t), segments);
    float w = px * 0.07f;
    // The air inside the ring glows faintly, brightest just behind the wave front.
    s.canvas.fan(c, toRgba(red, 0), grownBy(outer, c, -w * 2.2f),
                 toRgba(lighten(red, 0.4f), 0.18f * fade));
    s.canvas.band(grownBy(outer, c, -w * 2.2f), toRgba(red, 0), grownBy(outer, c, -w),
                  toRgba(red, 0.8f * fade));
    s.canvas.band(grownBy(outer, c, -w), toRgba(red, 0.9f * fade), outer, toRgba(red, 0.9f * fade));
    s.canvas.band(outer, toRgba(red, 0.6f * fade), grownBy(outer, c, w * 1.5f), toRgba(red, 0));

    Points inner = circlePoints(s.at, 0.22f + 0.1f * smooth(t), segments);
    float wi = px * 0.035f;
    s.canvas.band(grownBy(inner, c, -wi), toRgba(white, fade), inner, toRgba(white, fade));
    s.canvas.band(inner, toRgba(white, 0.5f * fade), grownBy(inner, c, wi * 2), toRgba(white, 0));
}

}  // namespace qv::art
