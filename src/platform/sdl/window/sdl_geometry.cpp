/*
 * Each call takes one of two paths. While a record list is set, boxes go into it and triangles
 * only raise a flag, and the method returns before drawing or noting damage. Otherwise the batch
 * is drawn and then added to the damage region, if there is one. Boxes are written straight into
 * the window surface when the software renderer offers a target for that, and go through SDL when
 * it does not.
 */
#include "platform/sdl/window/sdl_geometry.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/sdl/window/damage_region.hpp"
#include "platform/sdl/window/surface_blend.hpp"

namespace qv::sdl {

// The drawing calls cast whole arrays of these types to SDL's without copying, so a difference in
// size or in these offsets has to stop the build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, texCoord) == offsetof(SDL_Vertex, tex_coord));
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect));

SdlGeometry::SdlGeometry(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

bool SdlGeometry::fillDirectly(std::span<const PixelRect> rects, Rgba color) {
    if (!software_) return false;
    SDL_Surface* target = directBlendTarget(renderer_);
    if (!target) return false;
    // The value SDL's own fill writes for this colour.
    Uint32 value = SDL_MapRGBA(target->format, color.r, color.g, color.b, color.a);
    for (const PixelRect& r : rects) {
        int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        int x1 = std::min(r.x + r.w, target->w), y1 = std::min(r.y + r.h, target->h);
        // A box past the right edge gets a start after its end, and std::fill must not be given
        // such a range: on a surface 800 wide, x 810 and w 20 give 810 and 800. Rows need no such
        // check, as their loop then never starts.
        if (x0 >= x1) continue;
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                                  std::size_t(y) * std::size_t(target->pitch));
            std::fill(row + x0, row + x1, value);
        }
    }
    return true;
}

void SdlGeometry::drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                                bool blend) {
    if (record_) {
        recordedTriangles_ = recordedTriangles_ || !vertices.empty();
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                       int(vertices.size()), indices.data(), int(indices.size()));
    // The batch is noted as one box round all its vertices, so two triangles far apart also mark
    // the gap between them.
    if (!damage_ || vertices.empty()) return;
    float left = vertices[0].position.x, right = left;
    float top = vertices[0].position.y, bottom = top;
    for (const Vertex& v : vertices) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    damage_->addBounds(left, top, right, bottom);
}

void SdlGeometry::fillRects(std::span<const PixelRect> rects, Rgba color) {
    if (record_) {
        for (const PixelRect& r : rects) record_->push_back({r, color});
        return;
    }
    // SDL's software fill streams past the cache, so the pictures blended over the boxes next
    // read them back from memory; filled here they are still in the cache.
    if (!fillDirectly(rects, color)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRects(renderer_, reinterpret_cast<const SDL_Rect*>(rects.data()),
                            int(rects.size()));
    }
    if (damage_)
        for (const PixelRect& r : rects) damage_->add(r);
}

}  // namespace qv::sdl
