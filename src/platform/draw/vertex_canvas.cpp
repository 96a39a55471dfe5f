/*
 * Turns shapes into indexed triangles and gathers them into batches for the sink. Each shape first
 * calls reserve, which may flush the pending batch, then pushes its vertices and adds triangles
 * relative to the index it got back. A batch is opaque or not as a whole, and batches go out in
 * call order, so later shapes land on top.
 */
#include "platform/draw/vertex_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv {

namespace {
std::uint8_t channel(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
}  // namespace

Rgba Rgba::withAlpha(float k) const {
    // Scales the present alpha instead of replacing it: 200 with k 0.45 gives 90.
    return {r, g, b, std::uint8_t(std::lround(std::clamp(float(a) * k, 0.0f, 255.0f)))};
}

Rgba toRgba(Color c, float alpha) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

Color lighten(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

Color darken(Color c, float k) {
    return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
}

Color tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

VertexCanvas::VertexCanvas(GeometrySink& sink, std::size_t vertexCapacity)
    : sink_(sink), vertexCapacity_(vertexCapacity) {
    vertices_.reserve(vertexCapacity_);
    indices_.reserve(vertexCapacity_ * 3);
}

int VertexCanvas::reserve(std::size_t vertices, std::size_t indices, bool opaque) {
    if (overwrite_) opaque = true;
    // Flushing must precede the caller's pushes, since it restarts vertex numbers at 0 and a base
    // taken earlier would go stale. An empty batch takes a shape of any size, letting the vectors
    // grow.
    if (!vertices_.empty() && (opaque != opaque_ || vertices_.size() + vertices > vertexCapacity_ ||
                               indices_.size() + indices > indices_.capacity()))
        flush();
    opaque_ = opaque;
    return int(vertices_.size());
}

void VertexCanvas::triangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexCanvas::fan(Vec2 centre, Rgba centreColor, std::span<const Vec2> rim, Rgba rimColor) {
    int n = int(rim.size());
    if (n < 3) return;
    int base = reserve(n + 1, 3 * n, centreColor.a == 255 && rimColor.a == 255);
    push(centre, centreColor);
    for (Vec2 p : rim) push(p, rimColor);
    for (int i = 0; i < n; ++i) triangle(base, base + 1 + i, base + 1 + (i + 1) % n);
}

void VertexCanvas::polygon(std::span<const Vec2> points, Rgba color) {
    int n = int(points.size());
    if (n < 3) return;
    int base = reserve(n, 3 * (n - 2), color.a == 255);
    for (Vec2 p : points) push(p, color);
    // Every triangle shares the first point, so five points give three triangles and the outline
    // should be convex.
    for (int i = 1; i + 1 < n; ++i) triangle(base, base + i, base + i + 1);
}

void VertexCanvas::band(std::span<const Vec2> inner, Rgba innerColor, std::span<const Vec2> outer,
                        Rgba outerColor) {
    int n = int(std::min(inner.size(), outer.size()));
    if (n < 2) return;
    int base = reserve(2 * n, 6 * n, innerColor.a == 255 && outerColor.a == 255);
    for (int i = 0; i < n; ++i) {
        push(inner[i], innerColor);
        push(outer[i], outerColor);
    }
    // Outlines that turn a corner in an arc repeat the corner point; the triangle between two
    // copies of it would be empty, and SDL's software rasterizer smears such triangles.
    auto same = [](Vec2 p, Vec2 q) { return p.x == q.x && p.y == q.y; };
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Even offsets are inner points, odd ones outer. With four points, the last step has j = 0
        // and joins vertices 6 and 7 to 0 and 1, closing the ring.
        int a = base + 2 * i, b = base + 2 * i + 1, c = base + 2 * j, d = base + 2 * j + 1;
        if (!same(outer[i], outer[j])) triangle(a, b, d);
        if (!same(inner[i], inner[j])) triangle(a, d, c);
    }
}

void VertexCanvas::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Rgba color) {
    int base = reserve(4, 6, color.a == 255);
    push(a, color);
    push(b, color);
    push(c, color);
    push(d, color);
    triangle(base, base + 1, base + 2);
    triangle(base, base + 2, base + 3);
}

void VertexCanvas::line(Vec2 a, Vec2 b, float width, Rgba from, Rgba to) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // A zero-length line has no direction to take a normal from, and the next line would divide by
    // zero.
    if (length <= 0) return;
    float nx = -dy / length * width * 0.5f, ny = dx / length * width * 0.5f;
    int base = reserve(4, 6, from.a == 255 && to.a == 255);
    push({a.x + nx, a.y + ny}, from);
    push({b.x + nx, b.y + ny}, to);
    push({b.x - nx, b.y - ny}, to);
    push({a.x - nx, a.y - ny}, from);
    triangle(base, base + 1, base + 2);
    triangle(base, base + 2, base + 3);
}

void VertexCanvas::fillRects(std::span<const PixelRect> rects, Rgba color) {
    // Pending triangles go first, or shapes drawn before the rectangles would end up over them.
    flush();
    if (!rects.empty()) sink_.fillRects(rects, color);
}

void VertexCanvas::flush() {
    if (vertices_.empty()) return;
    sink_.drawTriangles(vertices_, indices_, !opaque_);
    trianglesDrawn_ += indices_.size() / 3;
    // Clearing keeps the vectors' storage for the next batch and makes its first vertex 0 again.
    vertices_.clear();
    indices_.clear();
}

}  // namespace qv
