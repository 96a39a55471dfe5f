#pragma once
#include "platform/draw/vertex_canvas.hpp"

struct SDL_Renderer;

namespace qv::sdl {

class DamageRegion;

// Hands a canvas's triangles to SDL_RenderGeometry and its rectangles to SDL_RenderFillRects.
class SdlGeometry : public GeometrySink {
  public:
    explicit SdlGeometry(SDL_Renderer* renderer) : renderer_(renderer) {}
    void drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                       bool blend) override;
    void fillRects(std::span<const PixelRect> rects, Rgba color) override;
    // Where what is drawn from now on is noted; null: nowhere.
    void setDamage(DamageRegion* damage) { damage_ = damage; }

  private:
    SDL_Renderer* renderer_;
    DamageRegion* damage_ = nullptr;
};

}  // namespace qv::sdl
