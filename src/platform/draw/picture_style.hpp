#pragma once
#include <cstdint>

#include "platform/draw/placement.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/math.hpp"

namespace qv {

// What every picture is drawn with: where, in which colour, and the clocks that animate it.
struct PictureStyle {
    VertexCanvas& canvas;
    Placement at;
    Color color;
    float age = 0;           // seconds of game time since the object became active
    double time = 0;         // seconds of game time since the process started
    std::uint64_t seed = 0;  // stable per object, for scattered details such as shards
    bool richGlow = true;    // a second, wider glow where fill rate is cheap
};

// The parts most pictures share.
// A soft halo from `alpha` at the outline to nothing `widthPixels` further out.
void glow(const PictureStyle& s, const Points& outline, float widthPixels, float alpha);
// A filled outline with a lighter rim `rimPixels` wide; the fill brightens a little
// towards the middle so flat colours read as lit shapes.
void body(const PictureStyle& s, const Points& outline, Color fill, Color rim, float rimPixels);
// A rounded card of the sprite's colour, for pictures that have no drawing of their own.
void paintPlaceholder(const PictureStyle& s);

}  // namespace qv
