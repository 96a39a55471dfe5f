#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gamecore/game_numbers.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/math.hpp"

namespace qv {
class Camera;
class Transform;
}  // namespace qv

namespace qv::art {

// The backdrop of every scene: a dark blue sky fading to black with a field of small stars.
// The star pattern repeats every kStarFieldPeriod world units upwards, the distance the star field
// scrolls before it jumps back, so the jump never shows. It is drawn with plain rectangle
// fills, which cost the software renderer next to nothing.
class StarFieldPainter {
  public:
    static constexpr float kPeriod = game_numbers::kStarFieldPeriod;
    // Wide enough that no screen shape shows the same stars twice side by side.
    static constexpr float kTileWidth = 3 * kPeriod;

    StarFieldPainter();
    // Covers the whole output with the sky, then the stars at the object's position.
    void paint(VertexCanvas& canvas, const Camera& camera, const Transform& transform, Color color,
               double time);
    // The sky alone, inside `only` (all of the output when empty): it depends on nothing but
    // the output's size and the colour, so a front-end that keeps its pixels between frames
    // paints it once and afterwards only where something else was drawn.
    void paintSky(VertexCanvas& canvas, const Camera& camera, Color color,
                  std::span<const PixelRect> only);
    // The stars alone, over the sky.
    void paintStars(VertexCanvas& canvas, const Camera& camera, const Transform& transform,
                    Color color, double time);

    struct Star {
        float x, y;  // inside one tile, world units
        std::uint8_t tier;
        std::uint8_t twinkle;
    };
    const std::vector<Star>& stars() const { return stars_; }

  private:
    std::vector<Star> stars_;
    static constexpr int kGroups = 5;
    std::vector<PixelRect> rects_[kGroups];
    std::vector<PixelRect> skyPieces_;
};

}  // namespace qv::art
