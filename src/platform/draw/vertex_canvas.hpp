#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.hpp"

namespace qv {

// A vertex colour, 8 bits a channel, straight alpha.
struct Rgba {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Rgba withAlpha(float k) const;
};

// The game's float colour as a vertex colour, its alpha multiplied by `alpha`.
Rgba toRgba(Color c, float alpha = 1.0f);
// Moves a colour towards white by `k` (0: unchanged, 1: white).
Color lighten(Color c, float k);
// Moves a colour towards black by `k`.
Color darken(Color c, float k);
// Multiplies two colours channel by channel (a picture's own palette tinted by the sprite).
Color tint(Color a, Color b);

// Laid out like SDL_Vertex, so a batch goes to SDL_RenderGeometry without copying.
struct Vertex {
    Vec2 position;
    Rgba color;
    Vec2 texCoord;
};

// A rectangle in screen pixels, laid out like SDL_Rect.
struct PixelRect {
    int x, y, w, h;
};

// Where a canvas's triangles and rectangles end up: the front-end's renderer.
class GeometrySink {
  public:
    virtual ~GeometrySink() = default;
    // Triangles by index into `vertices`; `blend` false writes colour and alpha as they are.
    virtual void drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                               bool blend) = 0;
    // Opaque rectangles of one colour, written without blending.
    virtual void fillRects(std::span<const PixelRect> rects, Rgba color) = 0;
};

// Collects the triangles of one frame's vector pictures in screen pixels (SDL's top-left
// origin) and hands them to the sink in as few calls as the picture order allows.
// Opaque and translucent triangles go in separate batches: the software renderer fills
// opaque ones without blending, which costs a third as much a pixel. The buffers are made
// once; drawing a frame allocates nothing.
class VertexCanvas {
  public:
    explicit VertexCanvas(GeometrySink& sink, std::size_t vertexCapacity = 1 << 15);

    // A convex or star-shaped polygon as a fan around `centre`, shaded from `centreColor`
    // in the middle to `rimColor` at the edge.
    void fan(Vec2 centre, Rgba centreColor, std::span<const Vec2> rim, Rgba rimColor);
    // A convex polygon of one colour (n - 2 triangles).
    void polygon(std::span<const Vec2> points, Rgba color);
    // The closed strip between two outlines of equal point count (rims, rings, soft glows).
    void band(std::span<const Vec2> inner, Rgba innerColor, std::span<const Vec2> outer,
              Rgba outerColor);
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Rgba color);
    // A straight stroke of `width` pixels, coloured from `from` at a to `to` at b.
    void line(Vec2 a, Vec2 b, float width, Rgba from, Rgba to);
    void line(Vec2 a, Vec2 b, float width, Rgba color) { line(a, b, width, color, color); }

    // Opaque rectangles of one colour, after what is queued (backdrops).
    void fillRects(std::span<const PixelRect> rects, Rgba color);
    // Draws what is queued; call before anything else is drawn over the pictures.
    void flush();
    // Writes colour and alpha as they are instead of blending them: for drawing a picture into
    // a clear texture, which then keeps each pixel's own alpha for blending on the screen.
    void setOverwrite(bool on) { overwrite_ = on; }
    std::size_t triangleCount() const { return trianglesDrawn_; }
    void resetCounters() { trianglesDrawn_ = 0; }

  private:
    // Opens room for `vertices` more in the batch that suits `opaque`, flushing when the
    // blending changes or the buffer is full; returns the index of the first new vertex.
    int reserve(std::size_t vertices, std::size_t indices, bool opaque);
    void push(Vec2 p, Rgba c) { vertices_.push_back({p, c, {}}); }
    void triangle(int a, int b, int c);

    GeometrySink& sink_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t vertexCapacity_;
    bool opaque_ = false;
    bool overwrite_ = false;
    std::size_t trianglesDrawn_ = 0;
};

}  // namespace qv
