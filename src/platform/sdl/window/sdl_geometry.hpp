#pragma once
#include <vector>

#include "platform/draw/vertex_canvas.hpp"
#include "platform/sdl/window/surface_blend.hpp"

struct SDL_Renderer;

namespace qv::sdl {

class DamageRegion;

// Hands a canvas's triangles to SDL_RenderGeometry and its rectangles to SDL_RenderFillRects.
class SdlGeometry : public GeometrySink {
  public:
    explicit SdlGeometry(SDL_Renderer* renderer);
    void drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                       bool blend) override;
    void fillRects(std::span<const PixelRect> rects, Rgba color) override;
    // Fills boxes given in the view's output pixels (as recorded), straight into the window's
    // surface; only where the drawing can go there.
    void fillViewRects(std::span<const PixelRect> rects, Rgba color);
    // While set, boxes filled land only inside these (output pixels), and boxes stretched by
    // the view reach from edge to edge, so bands laid one under the other leave no row
    // between them (SDL cuts each band's height on its own). For the sky's base.
    void setBaseOnly(std::span<const PixelRect> only, bool on);
    // Where what is drawn from now on is noted; null: nowhere.
    void setDamage(DamageRegion* damage) { damage_ = damage; }

    // A filled box, as recorded (in the view's output pixels).
    struct Fill {
        PixelRect rect;
        Rgba color;
    };
    // While `into` is set nothing is drawn: filled boxes are noted there, and triangles only
    // as having been asked for (recordedTriangles).
    void record(std::vector<Fill>* into) {
        record_ = into;
        recordedTriangles_ = false;
    }
    bool recordedTriangles() const { return recordedTriangles_; }

  private:
    // Fills the boxes straight into the software renderer's window surface; false when the
    // drawing cannot go there (SDL fills them then).
    bool fillDirectly(std::span<const PixelRect> rects, Rgba color, bool inView);
    // The output pixels SDL's software renderer fills for a box under `scale`.
    PixelRect stretched(const PixelRect& r, const ViewScale& scale) const;
    // pieces_ gets the boxes stretched, each cut to the base's boxes when those are set.
    void stretchAll(std::span<const PixelRect> rects, const ViewScale& scale);

    SDL_Renderer* renderer_;
    bool software_ = false;
    DamageRegion* damage_ = nullptr;
    std::vector<Fill>* record_ = nullptr;
    bool recordedTriangles_ = false;
    // The base's boxes, by their tops, and the tallest's height.
    std::vector<PixelRect> baseOnly_;
    int baseTallest_ = 0;
    bool base_ = false;
    std::vector<PixelRect> pieces_;
};

}  // namespace qv::sdl
