#pragma once
#include "platform/draw/vertex_canvas.hpp"

struct SDL_Renderer;

namespace qv::sdl {

// Hands a canvas's triangles to SDL_RenderGeometry and its rectangles to SDL_RenderFillRects.
class SdlGeometry : public GeometrySink {
  public:
    explicit SdlGeometry(SDL_Renderer* renderer) : renderer_(renderer) {}
    void drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                       bool blend) override;
    void fillRects(std::span<const PixelRect> rects, Rgba color) override;

  private:
    SDL_Renderer* renderer_;
};

}  // namespace qv::sdl
