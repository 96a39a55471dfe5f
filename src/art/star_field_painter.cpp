/*
 * Paints the scene backdrop out of plain rectangles: forty flat sky bands, then a repeating tile
 * of stars. The constructor scatters the stars once with a fixed hash, so the field is the same on
 * every run. For each paint the tile is laid out over the camera's view, and the visible stars are
 * sorted into groups of one colour that go to the canvas as one fill each. Sky comes before stars
 * because its colours are opaque and would cover them. The rectangle lists are members only to
 * reuse their memory; nothing in them carries over to the next call.
 */
#include "art/star_field_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/camera.hpp"
#include "platform/draw/placement.hpp"
#include "platform/transform.hpp"

namespace qv::art {

namespace {

// Stars in one tile by brightness: many faint ones, fewer medium ones, a few bright ones
// with a glint.
constexpr int kFaint = 110, kMedium = 45, kBright = 12;
// Groups of rectangles drawn in one colour each.
enum Group { Faint, MediumA, MediumB, Bright, Glint };

// Every step can be undone in 32 bits, so different inputs never collide. Zero maps to zero,
// though, so the caller adds an offset to keep star 0 out of the tile's corner.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Takes 24 bits, as many as a float holds exactly, so the result stays below 1 and a star never
// lands on the tile's far edge.
float unit(std::uint32_t h) {
    return float(h & 0xffffff) / float(0x1000000);
}

// The tint scales each channel, so 0.5 turns 250 into 125. Its alpha is ignored and the result is
// always opaque.
Rgba mix(Color tint, int r, int g, int b) {
    auto c = [](float k, int v) {
        return std::uint8_t(std::clamp(int(std::lround(k * float(v))), 0, 255));
    };
    return {c(tint.r, r), c(tint.g, g), c(tint.b, b), 255};
}

}  // namespace

StarFieldPainter::StarFieldPainter() {
    stars_.reserve(kFaint + kMedium + kBright);
    for (int i = 0; i < kFaint + kMedium + kBright; ++i) {
        std::uint32_t h1 = hash(std::uint32_t(i) * 2654435761U + 17), h2 = hash(h1);
        // Indices 0 to 109 are faint, 110 to 154 medium and 155 to 166 bright.
        std::uint8_t tier = i < kFaint ? 0 : i < kFaint + kMedium ? 1 : 2;
        stars_.push_back(
            {unit(h1) * kTileWidth, unit(h2) * kPeriod, tier, std::uint8_t(hash(h2) & 1)});
    }
    for (auto& group : rects_) group.reserve(stars_.size() * 4);
    skyPieces_.reserve(1024);
}

void StarFieldPainter::paint(VertexCanvas& canvas, const Camera& camera, const Transform& transform,
                             Color color, double time) {
    paintSky(canvas, camera, color, {});
    paintStars(canvas, camera, transform, color, time);
}

void StarFieldPainter::paintSky(VertexCanvas& canvas, const Camera& camera, Color color,
                                std::span<const PixelRect> only) {
    const int width = camera.screen().width, height = camera.screen().height;
    // The sky: solid bands from deep blue at the top to black at the bottom. Bands of one
    // 8-bit step each look as smooth as a gradient and fill like a clear.
    constexpr int kBands = 40;
    for (int i = 0; i < kBands; ++i) {
        float k = float(i) / float(kBands - 1);
        Rgba c = mix(color, int(16 - 13 * k), int(24 - 20 * k), int(58 - 48 * k));
        // Multiplying before dividing makes each band start where the last one ended and the final
        // one end at the full height: 100 pixels give 0 to 2, 2 to 5, 5 to 7 and so on.
        int top = height * i / kBands, bottom = height * (i + 1) / kBands;
        PixelRect band{0, top, width, bottom - top};
        if (only.empty()) {
            canvas.fillRects({&band, 1}, c);
            continue;
        }
        skyPieces_.clear();
        for (const PixelRect& r : only) {
            int y0 = std::max(r.y, top), y1 = std::min(r.y + r.h, bottom);
            int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, width);
            if (y0 < y1 && x0 < x1) skyPieces_.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (!skyPieces_.empty()) canvas.fillRects(skyPieces_, c);
    }
}

void StarFieldPainter::paintStars(VertexCanvas& canvas, const Camera& camera,
                                  const Transform& transform, Color color, double time) {
    for (auto& group : rects_) group.clear();
    float ppu = pixelsPerUnit(camera);
    // The minimums keep small screens readable: 50 pixels per unit gives sizes 1, 2 and 2, while
    // 100 gives 1, 2 and 3.
    int sizes[3] = {std::max(1, int(std::lround(ppu * 0.012f))),
                    std::max(2, int(std::lround(ppu * 0.02f))),
                    std::max(2, int(std::lround(ppu * 0.028f)))};
    Vec3 origin = transform.position();
    Vec3 eye = camera.position;
    float hw = camera.halfWidth(), hh = camera.halfHeight();
    // Rounds down, not towards zero: a view edge half a tile left of the origin needs tile -1,
    // which a plain cast would miss.
    int tx0 = int(std::floor((eye.x - hw - origin.x) / kTileWidth));
    int tx1 = int(std::floor((eye.x + hw - origin.x) / kTileWidth));
    int ty0 = int(std::floor((eye.y - hh - origin.y) / kPeriod));
    int ty1 = int(std::floor((eye.y + hh - origin.y) / kPeriod));
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            for (const Star& s : stars_) {
                Vec3 w{origin.x + float(tx) * kTileWidth + s.x,
                       origin.y + float(ty) * kPeriod + s.y, 0};
                // The margin keeps a star whose centre is just outside the view while its square
                // or glint may still reach in.
                if (std::fabs(w.x - eye.x) > hw + 0.1f || std::fabs(w.y - eye.y) > hh + 0.1f)
                    continue;
                Vec2 p = toPixels(camera, w);
                int size = sizes[s.tier];
                int x = int(std::lround(p.x)) - size / 2, y = int(std::lround(p.y)) - size / 2;
                Group g = s.tier == 0   ? Faint
                          : s.tier == 2 ? Bright
                          : s.twinkle   ? MediumB
                                        : MediumA;
                rects_[g].push_back({x, y, size, size});
                if (s.tier == 2) {
                    // A bright star of size 3 gets arms of 6 and a thickness of 1, so its cross is
                    // 13 pixels long, centred on the star's middle pixel.
                    int arm = size * 2, thin = std::max(1, size / 3);
                    int cx = x + size / 2, cy = y + size / 2;
                    rects_[Glint].push_back({cx - arm, cy - thin / 2, arm * 2 + 1, thin});
                    rects_[Glint].push_back({cx - thin / 2, cy - arm, thin, arm * 2 + 1});
                }
            }
        }
    }

    // Two groups of medium stars brighten and dim in turn, slowly, so the sky feels alive.
    float beat = float(0.5 + 0.5 * std::sin(time * 1.7));
    // Indexed by Group, so the entries must follow the enum's order. The medium pair swaps colours
    // over a beat of about 3.7 seconds.
    Rgba colours[kGroups] = {
        mix(color, 92, 104, 150),
        mix(color, int(150 + 70 * beat), int(160 + 70 * beat), int(205 + 40 * beat)),
        mix(color, int(220 - 70 * beat), int(230 - 70 * beat), int(245 - 40 * beat)),
        mix(color, 250, 250, 255),
        mix(color, 120, 140, 200),
    };
    // Glints first so the bright cores sit on top of their own crosses.
    const Group order[kGroups] = {Faint, MediumA, MediumB, Glint, Bright};
    for (Group g : order) {
        if (rects_[g].empty()) continue;
        canvas.fillRects(rects_[g], colours[g]);
    }
}

}  // namespace qv::art
