/*
 * Generates outlines as fixed-size lists of pixel points, and the rings that surround them. The
 * shape makers work in box units and pass each point through the placement; the others work on
 * finished pixel outlines. A halo is built once from an outline and can then give rings at several
 * distances. The lists hold 64 points and drop later ones silently, which limits how finely a
 * shape can be cut.
 */
#include "platform/draw/placement.hpp"

#include <algorithm>

namespace qv {

Points circlePoints(const Placement& at, float radius, int segments, float startDegrees) {
    Points out;
    // Under three points enclose no area, and points past the list's capacity would be dropped,
    // cutting off the end of the circle.
    segments = std::clamp(segments, 3, int(out.points.size()));
    for (int i = 0; i < segments; ++i) {
        float a = (startDegrees + 360.0f * float(i) / float(segments)) * degToRad;
        out.add(at.at(radius * std::cos(a), radius * std::sin(a)));
    }
    return out;
}

Points polygonPoints(const Placement& at, std::span<const Vec2> boxPoints) {
    Points out;
    for (Vec2 p : boxPoints) out.add(at.at(p));
    return out;
}

Points scaledAbout(const Points& outline, Vec2 c, float k) {
    Points out;
    for (std::size_t i = 0; i < outline.count; ++i) {
        Vec2 p = outline.points[i];
        out.add({c.x + (p.x - c.x) * k, c.y + (p.y - c.y) * k});
    }
    return out;
}

Points grownBy(const Points& outline, Vec2 c, float pixels) {
    Points out;
    for (std::size_t i = 0; i < outline.count; ++i) {
        Vec2 p = outline.points[i];
        float dx = p.x - c.x, dy = p.y - c.y;
        float d = std::hypot(dx, dy);
        // A point 10 pixels out moved by -15 stops at the centre instead of crossing to the far
        // side; one already at the centre has no direction and stays.
        float k = d > 0 ? std::max(0.0f, d + pixels) / d : 1.0f;
        out.add({c.x + dx * k, c.y + dy * k});
    }
    return out;
}

Points Halo::ring(float pixels) const {
    Points out;
    for (std::size_t i = 0; i < base.count; ++i)
        out.add({base.points[i].x + direction.points[i].x * pixels,
                 base.points[i].y + direction.points[i].y * pixels});
    return out;
}

Halo haloOf(const Points& outline, float maxArcDegrees) {
    Halo h;
    std::size_t n = outline.count;
    if (n < 3) return h;
    Vec2 c{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        c.x += outline.points[i].x / float(n);
        c.y += outline.points[i].y / float(n);
    }
    // The outward normal of the edge from point i to point i + 1.
    auto normal = [&](std::size_t i) {
        Vec2 a = outline.points[i], b = outline.points[(i + 1) % n];
        float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        Vec2 m{dy / std::max(l, 1e-6f), -dx / std::max(l, 1e-6f)};
        // The sign test against the centroid turns the normal outward, so either winding of the
        // outline works.
        if (m.x * ((a.x + b.x) * 0.5f - c.x) + m.y * ((a.y + b.y) * 0.5f - c.y) < 0)
            m = {-m.x, -m.y};
        return m;
    };
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 from = normal((i + n - 1) % n), to = normal(i);
        float turn = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
        float a0 = std::atan2(from.y, from.x);
        // A gentle bend (a circle's) takes one point halfway round; a corner takes an arc.
        int steps = int(std::ceil(std::fabs(turn) / (maxArcDegrees * degToRad)));
        // With the default 30 degrees, a 100-degree corner gives 4 steps and so 5 points, while a
        // 32-segment circle turns 11.25 degrees and keeps one per corner.
        if (steps <= 1) {
            h.base.add(outline.points[i]);
            h.direction.add({std::cos(a0 + turn * 0.5f), std::sin(a0 + turn * 0.5f)});
            continue;
        }
        for (int k = 0; k <= steps; ++k) {
            float a = a0 + turn * float(k) / float(steps);
            h.base.add(outline.points[i]);
            h.direction.add({std::cos(a), std::sin(a)});
        }
    }
    return h;
}

Points roundedRectPoints(const Placement& at, float radiusPixels, int cornerSegments) {
    Points out;
    float w = std::max(at.width(), 1.0f), h = std::max(at.height(), 1.0f);
    // Capping at half the shorter side keeps the corner centres from crossing: a 200 by 100 box
    // asked for 80 gets 50, so rx is 0.25 and ry 0.5, and the corners stay round in pixels.
    float r = std::min(radiusPixels, 0.5f * std::min(w, h));
    float rx = r / w, ry = r / h;
    // Corner centres counter-clockwise from the top right, in box units.
    const Vec2 corners[4] = {{0.5f - rx, 0.5f - ry},
                             {-0.5f + rx, 0.5f - ry},
                             {-0.5f + rx, -0.5f + ry},
                             {0.5f - rx, -0.5f + ry}};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= cornerSegments; ++i) {
            float a = (90.0f * float(c) + 90.0f * float(i) / float(cornerSegments)) * degToRad;
            out.add(at.at(corners[c].x + rx * std::cos(a), corners[c].y + ry * std::sin(a)));
        }
    }
    return out;
}

Points starPoints(const Placement& at, Vec2 centre, float radius, float innerRatio) {
    Points out;
    for (int i = 0; i < 10; ++i) {
        float a = (90.0f + 36.0f * float(i)) * degToRad;
        // Even steps are tips, odd ones notches; starting at 90 degrees puts a tip at the top.
        float r = i % 2 == 0 ? radius : radius * innerRatio;
        out.add(at.at(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
    }
    return out;
}

// A 60-pixel circle has about 188 pixels of rim and gets 18 segments; from about 102 pixels across
// the count stays at 32, half of what Points holds.
int circleSegments(float diameterPixels) {
    // About one segment every 10 pixels of rim keeps the edge within a pixel of round.
    return std::clamp(int(diameterPixels * 3.14159f / 10.0f), 12, 32);
}

}  // namespace qv
