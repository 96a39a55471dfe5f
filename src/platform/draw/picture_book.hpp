#pragma once
#include <span>

#include "platform/content_id.hpp"
#include "platform/draw/picture_style.hpp"

namespace qv {

class Camera;
class Transform;

// How a drawn picture may be kept and reused (by a front-end that draws pictures once into
// textures): the turn after which it looks the same again, whether it changes with its age or
// with the clock, and how far its glow reaches past its box (as a share of the box).
struct PictureKeeping {
    float symmetry = 360;
    float agePeriod = 0;   // seconds over which the age matters; 0: it does not
    float timePeriod = 0;  // the picture repeats with the clock this often; 0: it does not
    float reach = 1.45f;
    int variants = 1;           // scattered details that differ between objects
    bool goneAfterAge = false;  // past `agePeriod` the picture shows nothing
    // The game turns it while it is on screen (spinning shapes, bullets fired at any angle):
    // a front-end that keeps pictures makes every turn when a scene loads, not in play.
    bool turnsInPlay = false;
};

// The game's pictures, by id, for a front-end that draws them. The engine names none of them.
class PictureBook {
  public:
    virtual ~PictureBook() = default;
    // Draws the picture; false (and nothing drawn) when the id has no drawing.
    virtual bool paint(const PictureStyle& style, PictureId picture) const = 0;
    virtual PictureKeeping keeping(PictureId picture) const = 0;
    // A backdrop covers the whole output, so the front-end need not clear first; it is drawn
    // by paintBackdrop instead of paint.
    virtual bool isBackdrop(PictureId picture) const = 0;
    // A backdrop in two parts. Its base covers the output and depends only on the output's
    // size and the colour: a front-end that keeps its pixels between frames paints it once
    // and then only inside `only` (where something else was drawn); empty `only` is all of
    // it. The detail changes with the object's position and the clock and is drawn over the
    // base every frame.
    virtual void paintBackdropBase(VertexCanvas& canvas, const Camera& camera, Color color,
                                   std::span<const PixelRect> only) = 0;
    virtual void paintBackdropDetail(VertexCanvas& canvas, const Camera& camera,
                                     const Transform& transform, Color color, double time) = 0;
    void paintBackdrop(VertexCanvas& canvas, const Camera& camera, const Transform& transform,
                       Color color, double time) {
        paintBackdropBase(canvas, camera, color, {});
        paintBackdropDetail(canvas, camera, transform, color, time);
    }
};

}  // namespace qv
