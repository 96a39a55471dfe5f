#pragma once
#include <vector>

#include "platform/draw/vertex_canvas.hpp"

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
    // Where what is drawn from now on is noted; null: nowhere.
    void setDamage(DamageRegion* damage) { damage_ = damage; }

    // A filled box, as recorded.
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
    bool fillDirectly(std::span<const PixelRect> rects, Rgba color);

    SDL_Renderer* renderer_;
    bool software_ = false;
    DamageRegion* damage_ = nullptr;
    std::vector<Fill>* record_ = nullptr;
    bool recordedTriangles_ = false;
};

}  // namespace qv::sdl
