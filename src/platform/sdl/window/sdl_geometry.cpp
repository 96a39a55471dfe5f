/*
 * Sends a canvas's triangles and filled boxes to an SDL renderer, or writes the boxes straight
 * into the surface from directBlendTarget when the renderer is a software one. fillRects tries its
 * ways in order: note the boxes while recording, fill them by hand, else hand them to SDL. What
 * gets drawn is also added to the damage region when one is set. setBaseOnly changes how later
 * boxes are stretched and cut, so it has to come before the fills it is meant for. pieces_ is
 * scratch space that each stretchAll call overwrites.
 */
#include "platform/sdl/window/sdl_geometry.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/sdl/window/damage_region.hpp"
#include "platform/sdl/window/surface_blend.hpp"

namespace qv::sdl {

// Spans of these types are passed to SDL by reinterpret_cast, with no copy, so a field moved or
// added on our side has to stop the build here.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, texCoord) == offsetof(SDL_Vertex, tex_coord));
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect));

SdlGeometry::SdlGeometry(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    // When SDL cannot describe the renderer this stays false, and all boxes go through SDL's own
    // fill.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

PixelRect SdlGeometry::stretched(const PixelRect& r, const ViewScale& scale) const {
    if (!scale.stretched()) return r;
    // As SDL_RenderFillRects and the software renderer: the box scaled in floating point,
    // each number cut to a whole pixel, at least one pixel wide and high.
    int x = int(float(r.x) * scale.x), y = int(float(r.y) * scale.y);
    // Both edges are scaled and the size is their difference, so one band ends where the next
    // begins. At scale 1.5, a band with y 1 and h 1 gets rows 1 to 2 and the next starts at row 3;
    // scaling the height on its own gives int(1.5) = 1 row and leaves row 2 bare.
    if (base_) {
        int x1 = int(float(r.x + r.w) * scale.x), y1 = int(float(r.y + r.h) * scale.y);
        return {x, y, std::max(x1 - x, 1), std::max(y1 - y, 1)};
    }
    return {x, y, std::max(int(float(r.w) * scale.x), 1), std::max(int(float(r.h) * scale.y), 1)};
}

bool SdlGeometry::fillDirectly(std::span<const PixelRect> rects, Rgba color, bool inView) {
    // False is returned only before the first pixel is written or damage noted, so the caller can
    // then fill the whole list through SDL without doing any box twice.
    if (!software_) return false;
    ViewScale scale;
    SDL_Surface* target = directBlendTarget(renderer_, scale);
    if (!target) return false;
    // The value SDL's own fill writes for this colour.
    Uint32 value = SDL_MapRGBA(target->format, color.r, color.g, color.b, color.a);
    auto fill = [&](const PixelRect& r) {
        // Rows are written by hand, so nothing else keeps a box inside the surface; one wholly
        // outside is dropped and adds no damage.
        int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        int x1 = std::min(r.x + r.w, target->w), y1 = std::min(r.y + r.h, target->h);
        if (x0 >= x1 || y0 >= y1) return;
        for (int y = y0; y < y1; ++y) {
            // pitch counts bytes and may exceed the width's worth of pixels, so the row is found
            // in bytes and only then treated as 32-bit pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                                  std::size_t(y) * std::size_t(target->pitch));
            std::fill(row + x0, row + x1, value);
        }
        if (damage_) damage_->add({x0, y0, x1 - x0, y1 - y0});
    };
    // These boxes are in output pixels already: they are neither stretched again nor cut to the
    // base's boxes.
    if (inView) {
        for (const PixelRect& r : rects) fill(r);
        return true;
    }
    stretchAll(rects, scale);
    for (const PixelRect& r : pieces_) fill(r);
    return true;
}

void SdlGeometry::setBaseOnly(std::span<const PixelRect> only, bool on) {
    base_ = on;
    baseOnly_.assign(only.begin(), only.end());
    // stretchAll's binary search relies on this order by top edge.
    std::sort(baseOnly_.begin(), baseOnly_.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.y < b.y; });
    baseTallest_ = 0;
    for (const PixelRect& r : baseOnly_) baseTallest_ = std::max(baseTallest_, r.h);
}

void SdlGeometry::stretchAll(std::span<const PixelRect> rects, const ViewScale& scale) {
    pieces_.clear();
    for (const PixelRect& given : rects) {
        PixelRect r = stretched(given, scale);
        // With no base boxes set nothing is cut, even while base_ is on.
        if (baseOnly_.empty()) {
            pieces_.push_back(r);
            continue;
        }
        // Only the boxes that start above the band's bottom and not so far above its top that
        // even the tallest would end before it.
        auto from = std::lower_bound(baseOnly_.begin(), baseOnly_.end(), r.y - baseTallest_,
                                     [](const PixelRect& o, int y) { return o.y < y; });
        // For a band at y 100, h 20 and a tallest box of 30, the search starts at tops of 70, as a
        // box from 69 ends by row 98, and stops at tops of 120. A shorter box in that range may
        // still miss the band, hence the overlap test. One band can give several pieces, or none.
        for (auto it = from; it != baseOnly_.end() && it->y < r.y + r.h; ++it) {
            const PixelRect& o = *it;
            int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
            int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
            if (x0 < x1 && y0 < y1) pieces_.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
}

void SdlGeometry::drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices,
                                bool blend) {
    if (record_) {
        // Stays true once set, until record() is called again; an empty batch does not count.
        recordedTriangles_ = recordedTriangles_ || !vertices.empty();
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                       int(vertices.size()), indices.data(), int(indices.size()));
    if (!damage_ || vertices.empty()) return;
    // Bounds cover all vertices, whether or not an index uses them, so the noted area can be too
    // large but not too small.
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
        ViewScale scale;
        outputView(renderer_, scale);
        // Stretched but not cut to the base's boxes; the list then holds output pixels, the units
        // fillViewRects takes.
        for (const PixelRect& r : rects) record_->push_back({stretched(r, scale), color});
        return;
    }
    // SDL's software fill streams past the cache, so the pictures blended over the boxes next
    // read them back from memory; filled here they are still in the cache.
    if (fillDirectly(rects, color, false)) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    ViewScale scale;
    SDL_RenderGetScale(renderer_, &scale.x, &scale.y);
    if (base_ && software_ && scale.stretched()) {
        // The base's bands, edge to edge in output pixels: drawn unscaled for the moment.
        stretchAll(rects, scale);
        // pieces_ is in output pixels, so the view's scale would apply twice; it is put back
        // afterwards for the drawing that follows.
        SDL_RenderSetScale(renderer_, 1, 1);
        SDL_RenderFillRects(renderer_, reinterpret_cast<const SDL_Rect*>(pieces_.data()),
                            int(pieces_.size()));
        SDL_RenderSetScale(renderer_, scale.x, scale.y);
        if (damage_)
            for (const PixelRect& r : pieces_) damage_->add(r);
        return;
    }
    SDL_RenderFillRects(renderer_, reinterpret_cast<const SDL_Rect*>(rects.data()),
                        int(rects.size()));
    if (damage_)
        for (const PixelRect& r : rects) damage_->add(r);
}

// Does not look at record_, so it draws even while recording is on.
void SdlGeometry::fillViewRects(std::span<const PixelRect> rects, Rgba color) {
    if (fillDirectly(rects, color, true)) return;
    // Only a view at the output's own scale gets here: its pixels are the drawing's units.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRects(renderer_, reinterpret_cast<const SDL_Rect*>(rects.data()),
                        int(rects.size()));
    if (damage_)
        for (const PixelRect& r : rects) damage_->add(r);
}

}  // namespace qv::sdl
