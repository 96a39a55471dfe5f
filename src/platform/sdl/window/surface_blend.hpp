#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/draw/vertex_canvas.hpp"

struct SDL_Surface;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Window;

namespace qv::sdl {

// A finished picture kept for blending straight into a 32-bit surface whose channels sit where
// ARGB8888 puts them (the software renderer's window surface): SDL's own blender takes more
// than a nanosecond a translucent pixel, this one a fraction of that. Colours are kept
// premultiplied by their alpha, so a pixel costs one multiply per channel; each row keeps only
// its span of pixels that show (the rows packed one after the other, so a turned shape's empty
// corners take no memory) and, inside it, its longest run of opaque ones, copied as is. A
// picture of at most 256 colours keeps a byte a pixel: its place in the picture's palette.
class BlendPicture {
  public:
    BlendPicture() = default;
    // `pixels`: `height` rows of `stride` ARGB8888 pixels with straight alpha.
    BlendPicture(const std::uint32_t* pixels, int stride, int width, int height);

    bool empty() const { return rows_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The memory the picture holds.
    std::size_t bytes() const;

    // Blends the picture over `target` with its top-left at (x, y), cut to the surface's box.
    // With `copyCores` off every pixel is blended, which gives the same result: an opaque
    // pixel blended is itself. Returns the pixels copied without blending.
    std::size_t blendOnto(SDL_Surface& target, int x, int y, bool copyCores) const;
    // The same, only inside `clip` (surface pixels).
    std::size_t blendOnto(SDL_Surface& target, int x, int y, bool copyCores,
                          const SDL_Rect& clip) const;
    // Blends the part `from` of the picture stretched over `to` (target pixels), sampling it
    // as SDL's nearest-neighbour stretch does: each step 16.16 fixed point, from half a step
    // in. A stretch that reaches past `bounds` is cut there as SDL cuts it (its source part
    // found again in floating point); with `cutAfter` it is stretched whole and only then
    // cut, as SDL's software renderer does where the copy leaves the window's surface. Only
    // pixels inside `clip` are written.
    void blendStretched(SDL_Surface& target, const SDL_Rect& from, const SDL_Rect& to,
                        const SDL_Rect& bounds, bool cutAfter, const SDL_Rect& clip) const;

    // The premultiplied colour of one straight-alpha ARGB8888 pixel.
    static std::uint32_t premultiply(std::uint32_t argb);
    // One pixel of `under` with the premultiplied `over` on top: what blendOnto writes.
    static std::uint32_t over(std::uint32_t premultiplied, std::uint32_t under);

  private:
    struct Row {
        // Pixels [begin, end) show, kept from `first` on in pixels_; [coreBegin, coreEnd) of
        // them are opaque.
        std::uint32_t first = 0;
        std::uint16_t begin = 0, end = 0, coreBegin = 0, coreEnd = 0;
    };
    int width_ = 0, height_ = 0;
    // The premultiplied pixels, or (where the picture has at most 256 colours) a palette of
    // them and each pixel's place in it.
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint32_t> palette_;
    std::vector<Row> rows_;
};

// Whether blendOnto can write into this surface (32 bits, ARGB8888's channel places, no lock).
bool canBlendOnto(const SDL_Surface& surface);

// How far the renderer stretches what it is asked to draw (a logical size it scales).
struct ViewScale {
    float x = 1, y = 1;
    // Where the view lies in the output, and the output's size.
    int viewX = 0, viewY = 0, outputW = 0, outputH = 0;
    bool stretched() const { return x != 1 || y != 1; }
};

// Where the renderer draws into its output, in output pixels, and how much it stretches the
// drawing (a replay drawn at its recorded size scaled to the window); none when the drawing
// is clipped, goes to a texture or is scaled some other way.
std::optional<PixelRect> outputView(SDL_Renderer* renderer, ViewScale& scale);

// Where the renderer draws at the output's own scale: the view (the whole output, or the
// part of it a letterboxed window or a replay at its recorded size draws in), in output
// pixels; none when the drawing is scaled, clipped or goes to a texture.
std::optional<PixelRect> unscaledView(SDL_Renderer* renderer);

// The pixels of the window surface a software renderer draws into, when pictures can be
// blended straight into them: nothing scales or clips the drawing, no render target, a
// surface blendOnto can write. Where the view is part of the output it is a surface over that
// part, so (0, 0) is the view's corner as for the renderer's own drawing. What was asked of the
// renderer before lands first (it is flushed), so what is blended goes over it. Null otherwise.
// Only for a software renderer.
SDL_Surface* directBlendTarget(SDL_Renderer* softwareRenderer);
// The same for a view the renderer stretches too (`scale` gets the stretch); the surface is
// in output pixels, its (0, 0) the view's corner.
SDL_Surface* directBlendTarget(SDL_Renderer* softwareRenderer, ViewScale& scale);
// Lets go of what directBlendTarget keeps with the window; before the window is destroyed.
void releaseDirectBlendTargets(SDL_Window* window);

}  // namespace qv::sdl
