/*
 * Collects the boxes drawn in one frame and merges those of two frames into tile-aligned boxes.
 * reset() starts a frame and sets the size add() clips to, while addBounds() scales, rounds
 * outwards and hands over to add(). Once all_ is set, further boxes are ignored until the next
 * reset().
 */
#include "platform/sdl/window/damage_region.hpp"

#include <algorithm>
#include <cmath>

namespace qv::sdl {

DamageRegion::DamageRegion() {
    rects_.reserve(kMaxRects);
    tracked_.reserve(kMaxRects);
}

void DamageRegion::reset(int width, int height) {
    rects_.clear();
    tracked_.clear();
    width_ = width;
    height_ = height;
    all_ = false;
}

void DamageRegion::add(PixelRect r, bool tracked) {
    if (all_) return;
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, width_), y1 = std::min(r.y + r.h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    // The first visible box past the limit is not stored: it sets all_, and the 4096 before it
    // stay listed.
    if (rects_.size() == kMaxRects) {
        all_ = true;
        return;
    }
    rects_.push_back({x0, y0, x1 - x0, y1 - y0});
    tracked_.push_back(tracked);
}

void DamageRegion::addBounds(float left, float top, float right, float bottom) {
    if (!(left <= right && top <= bottom)) return;
    left *= scaleX_;
    right *= scaleX_;
    top *= scaleY_;
    bottom *= scaleY_;
    // Far outside the output (or not a number): clip before turning into integers.
    float limit = 1e6f;
    left = std::clamp(left, -limit, limit);
    right = std::clamp(right, -limit, limit);
    top = std::clamp(top, -limit, limit);
    bottom = std::clamp(bottom, -limit, limit);
    // At scale 1, 10.2 to 20.7 becomes 9 to 22: floor and ceil, then the extra pixel.
    int x0 = int(std::floor(left)) - 1, y0 = int(std::floor(top)) - 1;
    int x1 = int(std::ceil(right)) + 1, y1 = int(std::ceil(bottom)) + 1;
    add({x0, y0, x1 - x0, y1 - y0});
}

// Works from the stored boxes alone and does not look at all_, so the caller has to ask all()
// itself.
void DamageRegion::coverTiles(const DamageRegion& a, const DamageRegion& b,
                              std::vector<PixelRect>& out, std::vector<unsigned char>& tiles) {
    out.clear();
    int width = std::max(a.width_, b.width_), height = std::max(a.height_, b.height_);
    int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    tiles.assign(std::size_t(columns) * std::size_t(rows), 0);
    for (const DamageRegion* d : {&a, &b}) {
        for (const PixelRect& r : d->rects_) {
            // Right edges are exclusive, hence the minus one: x 60 with width 4 ends at pixel 63,
            // still in column 0.
            int c0 = r.x / kTile, c1 = (r.x + r.w - 1) / kTile;
            int r0 = r.y / kTile, r1 = (r.y + r.h - 1) / kTile;
            for (int row = r0; row <= r1; ++row)
                std::fill_n(tiles.begin() + row * columns + c0, c1 - c0 + 1, 1);
        }
    }
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns;) {
            if (!tiles[std::size_t(row * columns + c)]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < columns && tiles[std::size_t(row * columns + c)]) ++c;
            int x = start * kTile, y = row * kTile;
            // The last column and row are cut to the output: at width 100 the second tile is 36
            // wide.
            out.push_back({x, y, std::min(c * kTile, width) - x, std::min(y + kTile, height) - y});
        }
    }
}

}  // namespace qv::sdl
