#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "platform/draw/vertex_canvas.hpp"

namespace qv::sdl {

// Where one frame drew over the backdrop, in output pixels. The software renderer draws into
// the window's own surface, which keeps its pixels between frames: the next frame restores
// the backdrop only inside these boxes instead of repainting all of it, and only the boxes of
// both frames need to reach the screen.
class DamageRegion {
  public:
    // Past this many boxes the frame counts as drawn all over.
    static constexpr std::size_t kMaxRects = 4096;

    DamageRegion();
    // Starts a frame on an output of this size, with nothing drawn yet.
    void reset(int width, int height);
    // Clipped to the output; an empty box adds nothing. A `tracked` box is one of a kept
    // picture or a star, whose changes the painter finds by comparing frames; the others
    // (labels, triangles, the window's own signs) count as changed in the next frame too.
    void add(PixelRect r, bool tracked = false);
    // The box around points in the drawing's units (stretched by `setBoundsScale` into output
    // pixels), grown by a pixel for the rasterizer's rounding.
    void addBounds(float left, float top, float right, float bottom);
    // How far the renderer stretches the drawing's units (a replay scaled to its window).
    void setBoundsScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    // Something covered the whole output (a fade).
    void addAll() { all_ = true; }

    bool all() const { return all_; }
    std::span<const PixelRect> rects() const { return rects_; }
    bool tracked(std::size_t i) const { return tracked_[i] != 0; }

    // The output split into square tiles: `out` gets the rows of tiles touched by `a` or `b`,
    // one box per run of touched tiles in a row, so a frame's changes reach the screen in a
    // few dozen boxes however many small things moved.
    static void coverTiles(const DamageRegion& a, const DamageRegion& b,
                           std::vector<PixelRect>& out, std::vector<unsigned char>& tiles);
    static constexpr int kTile = 64;

  private:
    std::vector<PixelRect> rects_;
    std::vector<unsigned char> tracked_;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    bool all_ = false;
};

}  // namespace qv::sdl
