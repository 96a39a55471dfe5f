#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.hpp"

struct SDL_Renderer;

namespace qv {
class Camera;
class Transform;
}  // namespace qv

namespace qv::sdl {

// The backdrop of every scene: a dark blue sky fading to black with a field of small stars.
// The star pattern repeats every 6.5 world units upwards, the distance the star field
// scrolls before it jumps back, so the jump never shows. It is drawn with plain rectangle
// fills, which cost the software renderer next to nothing.
class StarFieldPainter {
  public:
    static constexpr float kPeriod = 6.5f;
    // Wide enough that no screen shape shows the same stars twice side by side.
    static constexpr float kTileWidth = 3 * kPeriod;

    StarFieldPainter();
    // Covers the whole output with the sky, then the stars at the object's position.
    void paint(SDL_Renderer* renderer, const Camera& camera, const Transform& transform,
               Color color, double time);

    struct Star {
        float x, y;  // inside one tile, world units
        std::uint8_t tier;
        std::uint8_t twinkle;
    };
    const std::vector<Star>& stars() const { return stars_; }

    // A rectangle laid out like SDL_Rect.
    struct PixelRect {
        int x, y, w, h;
    };

  private:
    std::vector<Star> stars_;
    static constexpr int kGroups = 5;
    std::vector<PixelRect> rects_[kGroups];
};

}  // namespace qv::sdl
