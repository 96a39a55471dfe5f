/*
 * Turns straight-alpha pictures into packed, premultiplied rows and blends them into 32-bit SDL
 * surfaces, at their own size or stretched. The constructor does the measuring and packing once;
 * the drawing methods then cut each row's span to the clip and hand runs of pixels to row helpers,
 * which pick AVX2, SSE2 or plain loops with the same result. A second part works out where a
 * renderer draws in its output and gives out the window surface, or a surface over the view inside
 * it, as the target. That view is kept in the window's data, so releaseDirectBlendTargets has to
 * run while the window still exists.
 */
#include "platform/sdl/window/surface_blend.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The target attributes below let each function use its instruction set without the whole file
// being built for it. On other processors the plain loops do all the work.
#define QV_BLEND_X86 1
#endif

namespace qv::sdl {

namespace {

// v × f / 255, rounded to nearest, for v, f ≤ 255.
inline std::uint32_t scale(std::uint32_t v, std::uint32_t f) {
    // Stands in for a division: for v = 200, f = 128, t is 25728, t >> 8 is 100, and 25828 >> 8
    // gives 100 (exactly 100.39). The largest sum, 65153 + 254 = 65407, still fits 16 bits, which
    // the vector versions rely on.
    std::uint32_t t = v * f + 128;
    return (t + (t >> 8)) >> 8;
}

#if defined(QV_BLEND_X86)
// Eight pixels, each channel widened to 16 bits: d × (255 - a) / 255 + s.
__attribute__((target("avx2"))) inline __m256i over8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255),
                  half = _mm256_set1_epi16(128);
    // Unpacking works inside each 128-bit half, so slo and shi don't hold pixels 0-3 and 4-7. The
    // pack at the end works by halves too and puts the pixels back in order.
    __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    // 0xFF picks word 3 of each group of four, the pixel's alpha, and spreads it over all four
    // channels.
    __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
    __m256i tlo = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, alo)), half);
    __m256i thi = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, ahi)), half);
    // The same two shifts as in scale(), on 16-bit lanes; the shifts must be the logical ones, as
    // the sums use the top bit.
    tlo = _mm256_srli_epi16(_mm256_add_epi16(tlo, _mm256_srli_epi16(tlo, 8)), 8);
    thi = _mm256_srli_epi16(_mm256_add_epi16(thi, _mm256_srli_epi16(thi, 8)), 8);
    // The saturating add matches the clamp to 255 in BlendPicture::over.
    return _mm256_adds_epu8(_mm256_packus_epi16(tlo, thi), s);
}

// The same four pixels at a time (every x86-64 has SSE2).
__attribute__((target("sse2"))) inline __m128i over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255),
                  half = _mm_set1_epi16(128);
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
    __m128i tlo =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, alo)), half);
    __m128i thi =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, ahi)), half);
    tlo = _mm_srli_epi16(_mm_add_epi16(tlo, _mm_srli_epi16(tlo, 8)), 8);
    thi = _mm_srli_epi16(_mm_add_epi16(thi, _mm_srli_epi16(thi, 8)), 8);
    return _mm_adds_epu8(_mm_packus_epi16(tlo, thi), s);
}

// The last few pixels of a row (fewer than eight) through the same eight-wide blend: a clear
// pixel over the rest changes nothing, and only the row's own pixels are written back.
__attribute__((target("avx2"))) void blendTailAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                   int n) {
    // The unused places stay zero: alpha 0 keeps 255/255 of what is below. Working on copies also
    // means that no memory past the row's end is read or written, and the alignment is what the
    // aligned loads need.
    alignas(32) std::uint32_t s[8] = {}, d[8] = {};
    std::memcpy(s, src, std::size_t(n) * 4);
    std::memcpy(d, dst, std::size_t(n) * 4);
    __m256i out = over8(_mm256_load_si256(reinterpret_cast<const __m256i*>(s)),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(d)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), out);
    std::memcpy(dst, d, std::size_t(n) * 4);
}

// Finishes the whole row and so returns n, which leaves the caller's plain loop nothing to do. For
// n = 11 it blends eight pixels here and three through blendTailAvx2.
__attribute__((target("avx2"))) int blendRowAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                 int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Loads and stores are the unaligned kind because a span may begin at any pixel.
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), over8(s, d));
    }
    if (i < n) blendTailAvx2(dst + i, src + i, n - i);
    return n;
}

// Returns how many pixels it did, a multiple of four. For n = 11 that is 8, and the caller blends
// the other three one by one.
__attribute__((target("sse2"))) int blendRowSse2(std::uint32_t* dst, const std::uint32_t* src,
                                                 int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), over4(s, d));
    }
    return i;
}

// Pixels given as places in a palette, eight at a time. Eight loads of the palette (which
// stays in the first-level cache) cost less than the processor's gather instruction.
__attribute__((target("avx2"))) int blendIndexedRowAvx2(std::uint32_t* dst,
                                                        const std::uint8_t* index,
                                                        const std::uint32_t* palette, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint8_t* p = index + i;
        // setr puts its first argument in the lowest lane, which is the leftmost pixel in memory.
        __m256i s = _mm256_setr_epi32(int(palette[p[0]]), int(palette[p[1]]), int(palette[p[2]]),
                                      int(palette[p[3]]), int(palette[p[4]]), int(palette[p[5]]),
                                      int(palette[p[6]]), int(palette[p[7]]));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), over8(s, d));
    }
    if (i < n) {
        // Only the first n - i places are filled; blendTailAvx2 copies no more than that many, so
        // the rest need no value.
        std::uint32_t tail[8];
        for (int k = i; k < n; ++k) tail[k - i] = palette[index[k]];
        blendTailAvx2(dst + i, tail, n - i);
    }
    return n;
}

// Opaque pixels given as places in a palette, eight at a time: copied, not blended.
__attribute__((target("avx2"))) int copyIndexedRowAvx2(std::uint32_t* dst,
                                                       const std::uint8_t* index,
                                                       const std::uint32_t* palette, int n) {
    // Leaves up to seven pixels to the caller, which looks them up one at a time; there is no tail
    // step here.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint8_t* p = index + i;
        __m256i s = _mm256_setr_epi32(int(palette[p[0]]), int(palette[p[1]]), int(palette[p[2]]),
                                      int(palette[p[3]]), int(palette[p[4]]), int(palette[p[5]]),
                                      int(palette[p[6]]), int(palette[p[7]]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
    }
    return i;
}

// As blendRowSse2, with the four colours looked up first; the remainder is again the caller's.
__attribute__((target("sse2"))) int blendIndexedRowSse2(std::uint32_t* dst,
                                                        const std::uint8_t* index,
                                                        const std::uint32_t* palette, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_setr_epi32(int(palette[index[i]]), int(palette[index[i + 1]]),
                                   int(palette[index[i + 2]]), int(palette[index[i + 3]]));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), over4(s, d));
    }
    return i;
}

// Asked once at program start. The AVX2 functions may be called only where this is true, since
// other processors would stop at an unknown instruction. Read before it is set, it is still false
// and the SSE2 path is taken, which gives the same pixels.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Every path gives the same pixels as `over`, pixel by pixel.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    // i is the number of pixels the vector path has done; the loop at the end takes over from
    // there.
    int i = 0;
#if defined(QV_BLEND_X86)
    i = kHasAvx2 ? blendRowAvx2(dst, src, n) : blendRowSse2(dst, src, n);
#endif
    for (; i < n; ++i) dst[i] = BlendPicture::over(src[i], dst[i]);
}

// blendRow for a palette picture: the palette already holds premultiplied colours, so a looked-up
// value goes straight into the blend.
void blendIndexedRow(std::uint32_t* dst, const std::uint8_t* index, const std::uint32_t* palette,
                     int n) {
    int i = 0;
#if defined(QV_BLEND_X86)
    i = kHasAvx2 ? blendIndexedRowAvx2(dst, index, palette, n)
                 : blendIndexedRowSse2(dst, index, palette, n);
#endif
    for (; i < n; ++i) dst[i] = BlendPicture::over(palette[index[i]], dst[i]);
}

// Right only for opaque pixels, where blending would keep nothing of what is below. Without AVX2
// the plain loop does the whole row.
void copyIndexedRow(std::uint32_t* dst, const std::uint8_t* index, const std::uint32_t* palette,
                    int n) {
    int i = 0;
#if defined(QV_BLEND_X86)
    if (kHasAvx2) i = copyIndexedRowAvx2(dst, index, palette, n);
#endif
    for (; i < n; ++i) dst[i] = palette[index[i]];
}

// A picture's colours, each given a place the first time it is seen; at most 256.
class PaletteBuilder {
  public:
    // Zero is a valid place, so the slots need a mark of their own for "free".
    PaletteBuilder() { slots_.fill(kEmpty); }
    // The colour's place, or -1 once there are more than 256 colours.
    int place(std::uint32_t colour) {
        // Multiplicative hashing: the top kBits of the 32-bit product choose one of the 1024
        // slots.
        std::size_t slot = (colour * 2654435761u) >> (32 - kBits);
        // Steps to the next slot on a clash, wrapping at the end. At most 256 of the 1024 slots
        // are ever taken, so the search always meets a free one.
        while (slots_[slot] != kEmpty) {
            if (colours_[slots_[slot]] == colour) return slots_[slot];
            slot = (slot + 1) & (slots_.size() - 1);
        }
        // Tested after the search, so a full palette still finds the colours it has; the 257th
        // different one gets -1.
        if (count_ == colours_.size()) return -1;
        slots_[slot] = std::uint16_t(count_);
        colours_[count_] = colour;
        return int(count_++);
    }
    // A view into the builder's own array: it must be copied before the builder goes away.
    std::span<const std::uint32_t> colours() const { return {colours_.data(), count_}; }

  private:
    static constexpr int kBits = 10;
    // Outside the places 0 to 255, so it can't be mistaken for one.
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    // Left unset at first; only the first count_ entries are read.
    std::array<std::uint32_t, 256> colours_;
    std::size_t count_ = 0;
    std::array<std::uint16_t, 1u << kBits> slots_;
};

}  // namespace

// Alpha stays and each colour channel is scaled by it: 0x80FF0000 becomes 0x80800000. A fully
// clear pixel becomes 0 whatever its colour, so all clear pixels share one palette place.
std::uint32_t BlendPicture::premultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    return (a << 24) | (scale((p >> 16) & 255, a) << 16) | (scale((p >> 8) & 255, a) << 8) |
           scale(p & 255, a);
}

// Treats alpha like the other channels. 0x80800000 over 0xFF0000FF keeps 127/255 of the lower
// pixel and gives 0xFF80007F.
std::uint32_t BlendPicture::over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t keep = 255 - (s >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t c = scale((d >> shift) & 255, keep) + ((s >> shift) & 255);
        // With properly premultiplied input no channel passes 255; the clamp stops other input
        // from carrying into the next channel.
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

// First measures every row, then packs the pixels, trying a palette before falling back to full
// colours. Spans are stored in 16 bits, so the width must not exceed 65535.
BlendPicture::BlendPicture(const std::uint32_t* pixels, int stride, int width, int height)
    : width_(width), height_(height) {
    rows_.resize(std::size_t(height));
    std::size_t kept = 0;
    for (int y = 0; y < height; ++y) {
        // The stride counts pixels, not bytes.
        const std::uint32_t* in = pixels + std::size_t(y) * std::size_t(stride);
        Row& row = rows_[std::size_t(y)];
        // For alphas 0, 0, 90, 255, 255, 40, 0 the span becomes [2, 6), the opaque run [3, 5), and
        // four pixels are kept. Clear pixels between visible ones stay in the span.
        int begin = width, end = 0, run = 0, bestBegin = 0, bestEnd = 0;
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = in[x] >> 24;
            if (a != 0) {
                begin = std::min(begin, x);
                end = x + 1;
            }
            run = a == 255 ? run + 1 : 0;
            // A strict comparison: of two equally long runs the first is kept.
            if (run > bestEnd - bestBegin) {
                bestBegin = x + 1 - run;
                bestEnd = x + 1;
            }
        }
        // A row with nothing to show gets an empty span, which the drawing loops skip.
        if (end <= begin) begin = end = 0;
        row = {std::uint32_t(kept), std::uint16_t(begin), std::uint16_t(end),
               std::uint16_t(bestBegin), std::uint16_t(bestEnd)};
        // The next row's pixels start right after this one's, so a pixel is found at row.first +
        // (column - row.begin).
        kept += std::size_t(end - begin);
    }
    // Most pictures (a shape and its glow, a label) have no more than 256 colours once
    // premultiplied: a byte a pixel then says which, a quarter of the memory.
    indices_.resize(kept);
    PaletteBuilder palette;
    bool indexed = true;
    for (int y = 0; y < height && indexed; ++y) {
        const Row& row = rows_[std::size_t(y)];
        const std::uint32_t* in = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = row.begin; x < row.end && indexed; ++x) {
            // The palette is built from premultiplied colours, so straight colours that become
            // equal share a place.
            int place = palette.place(premultiply(in[x]));
            indexed = place >= 0;
            if (indexed) indices_[row.first + std::size_t(x - row.begin)] = std::uint8_t(place);
        }
    }
    if (indexed) {
        palette_.assign(palette.colours().begin(), palette.colours().end());
        return;
    }
    // Must be emptied: the drawing methods take a non-empty indices_ as the sign that the picture
    // has a palette. The second pass then starts over, as the first may have stopped anywhere.
    indices_ = {};
    pixels_.resize(kept);
    for (int y = 0; y < height; ++y) {
        const Row& row = rows_[std::size_t(y)];
        const std::uint32_t* in = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = row.begin; x < row.end; ++x)
            pixels_[row.first + std::size_t(x - row.begin)] = premultiply(in[x]);
    }
}

// Counts capacity rather than size, as that is what the vectors hold on to; the object itself is
// not included.
std::size_t BlendPicture::bytes() const {
    return pixels_.capacity() * sizeof(std::uint32_t) + indices_.capacity() +
           palette_.capacity() * sizeof(std::uint32_t) + rows_.capacity() * sizeof(Row);
}

std::size_t BlendPicture::blendOnto(SDL_Surface& target, int x, int y, bool copyCores) const {
    return blendOnto(target, x, y, copyCores, SDL_Rect{0, 0, target.w, target.h});
}

std::size_t BlendPicture::blendOnto(SDL_Surface& target, int x, int y, bool copyCores,
                                    const SDL_Rect& within) const {
    SDL_Rect clip{};
    SDL_Rect whole{0, 0, target.w, target.h};
    // The caller's box may reach past the surface; cutting it to the whole surface first keeps
    // every write below inside the pixels.
    if (!SDL_IntersectRect(&within, &whole, &clip)) return 0;
    std::size_t copied = 0;
    bool indexed = !indices_.empty();
    // Rows are counted in the picture. With y = -3 and a clip from 0, drawing starts at the
    // picture's row 3, which lands on surface row 0.
    int fromY = std::max(clip.y - y, 0), toY = std::min(height_, clip.y + clip.h - y);
    for (int r = fromY; r < toY; ++r) {
        const Row& row = rows_[std::size_t(r)];
        // The row's span, cut to the surface's width.
        int begin = std::max<int>(row.begin, clip.x - x),
            end = std::min<int>(row.end, clip.x + clip.w - x);
        if (end <= begin) continue;
        // dst stands for the picture's column 0, so picture columns index it directly; the cut
        // above keeps the columns used inside the clip.
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     std::size_t(y + r) * target.pitch) +
                    x;
        // Where a column's kept pixel is: the row's are kept from its span's first one.
        auto kept = [&](int column) { return row.first + std::size_t(column - row.begin); };
        // from and to are picture columns inside the row's span; an empty range does nothing.
        auto blend = [&](int from, int to) {
            if (indexed)
                blendIndexedRow(dst + from, indices_.data() + kept(from), palette_.data(),
                                to - from);
            else
                blendRow(dst + from, pixels_.data() + kept(from), to - from);
        };
        // Cuts the opaque run to the visible part. With span [2, 40), run [10, 30) and a clip
        // leaving [15, 40), columns 15 to 29 are copied and 30 to 39 blended. A run wholly cut
        // away ends up empty.
        int coreBegin = std::clamp<int>(row.coreBegin, begin, end),
            coreEnd = std::clamp<int>(row.coreEnd, begin, end);
        // A run under eight pixels would not fill one wide step, so the row is blended in one go;
        // its opaque pixels are then not counted in the return value.
        if (!copyCores || coreEnd - coreBegin < 8) {
            blend(begin, end);
            continue;
        }
        blend(begin, coreBegin);
        if (indexed) {
            copyIndexedRow(dst + coreBegin, indices_.data() + kept(coreBegin), palette_.data(),
                           coreEnd - coreBegin);
        } else {
            std::memcpy(dst + coreBegin, pixels_.data() + kept(coreBegin),
                        std::size_t(coreEnd - coreBegin) * 4);
        }
        blend(coreEnd, end);
        copied += std::size_t(coreEnd - coreBegin);
    }
    return copied;
}

void BlendPicture::blendStretched(SDL_Surface& target, const SDL_Rect& from, const SDL_Rect& to,
                                  const SDL_Rect& bounds, bool cutAfter,
                                  const SDL_Rect& clip) const {
    // Empty sizes stop here, before they are used as divisors.
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    SDL_Rect src = from, dst = to;
    if (!cutAfter) {
        // SDL_UpperBlitScaled's cut: the destination to the bounds, the source by the same
        // share in floating point, both rounded.
        double scaleW = double(dst.w) / src.w, scaleH = double(dst.h) / src.h;
        // Edges are kept as left, top, right and bottom; the destination's are relative to bounds,
        // so its limits are 0 and bounds.w or bounds.h.
        double sx0 = src.x, sy0 = src.y, sx1 = sx0 + src.w, sy1 = sy0 + src.h;
        double dx0 = dst.x - bounds.x, dy0 = dst.y - bounds.y;
        double dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
        // Ten source pixels stretched to twenty and starting 4 before the bounds: the scale is 2,
        // so the source loses 4 / 2 = 2 pixels on the left. The other edges work the same way.
        if (dx0 < 0) {
            sx0 -= dx0 / scaleW;
            dx0 = 0;
        }
        if (dx1 > bounds.w) {
            sx1 -= (dx1 - bounds.w) / scaleW;
            dx1 = bounds.w;
        }
        if (dy0 < 0) {
            sy0 -= dy0 / scaleH;
            dy0 = 0;
        }
        if (dy1 > bounds.h) {
            sy1 -= (dy1 - bounds.h) / scaleH;
            dy1 = bounds.h;
        }
        src = {int(std::round(sx0)), int(std::round(sy0)), int(std::round(sx1 - sx0)),
               int(std::round(sy1 - sy0))};
        dst = {int(std::round(dx0 + bounds.x)), int(std::round(dy0 + bounds.y)),
               int(std::round(dx1 - dx0)), int(std::round(dy1 - dy0))};
        // Rounding can push either box a pixel outside, so both are cut again. With cutAfter this
        // step is skipped, and `from` itself must lie inside the picture.
        SDL_Rect picture{0, 0, width_, height_};
        if (!SDL_IntersectRect(&picture, &src, &src) || !SDL_IntersectRect(&bounds, &dst, &dst))
            return;
    }
    SDL_Rect write{};
    SDL_Rect whole{0, 0, target.w, target.h};
    // Only `write` is narrowed. dst must stay as it is, since sampling is counted from its corner:
    // cutting it would shift which source pixel each target pixel gets.
    if (!SDL_IntersectRect(&dst, &bounds, &write) || !SDL_IntersectRect(&write, &clip, &write) ||
        !SDL_IntersectRect(&write, &whole, &write))
        return;
    // SDL's stepping: (source << 16) / destination a pixel, from half a step in.
    std::uint32_t incX = (std::uint32_t(src.w) << 16) / std::uint32_t(dst.w);
    std::uint32_t incY = (std::uint32_t(src.h) << 16) / std::uint32_t(dst.h);
    // The first destination pixel (from dst.x) sampling column `c` or one after it.
    auto firstAt = [&](int c) {
        // Solves the stepping backwards, rounding up. In the example above, column 1 needs 65536 -
        // 16384 = 49152, which is two steps: the third target pixel. Columns at or before the
        // part's start give dst.x.
        std::int64_t need = (std::int64_t(c - src.x) << 16) - std::int64_t(incX / 2);
        if (need <= 0) return dst.x;
        return dst.x + int((need + incX - 1) / incX);
    };
    bool indexed = !indices_.empty();
    // The row's pixels gathered as sampled, to blend them with the wide blender.
    std::uint32_t gathered[256];
    for (int y = write.y; y < write.y + write.h; ++y) {
        // The vertical stepping picks one source row for the whole target row, again from half a
        // step in.
        std::uint32_t posY = incY / 2 + std::uint32_t(y - dst.y) * incY;
        const Row& row = rows_[std::size_t(src.y + int(posY >> 16))];
        // Sampled columns never go down as x grows, so these two ends enclose exactly the target
        // pixels whose column lies in the row's span. That keeps sample() inside the pixels the
        // row has stored.
        int begin = std::max(firstAt(row.begin), write.x);
        int end = std::min(firstAt(row.end), write.x + write.w);
        if (end <= begin) continue;
        int coreBegin = std::clamp(firstAt(row.coreBegin), begin, end);
        int coreEnd = std::clamp(firstAt(row.coreEnd), coreBegin, end);
        // A row without opaque pixels goes wholly through the first blend call.
        if (row.coreEnd <= row.coreBegin) coreBegin = coreEnd = end;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     std::size_t(y) * target.pitch);
        auto sample = [&](int x) {
            // Must use the same step and half-step start as firstAt, or the ends found there would
            // not match the columns read here.
            int column = src.x + int((incX / 2 + std::uint32_t(x - dst.x) * incX) >> 16);
            std::size_t at = row.first + std::size_t(column - row.begin);
            return indexed ? palette_[indices_[at]] : pixels_[at];
        };
        auto blend = [&](int from, int to) {
            while (from < to) {
                int n = std::min(to - from, int(std::size(gathered)));
                for (int i = 0; i < n; ++i) gathered[i] = sample(from + i);
                blendRow(out + from, gathered, n);
                from += n;
            }
        };
        blend(begin, coreBegin);
        // Opaque samples replace the target, so they skip both the buffer and the blend.
        for (int x = coreBegin; x < coreEnd; ++x) out[x] = sample(x);
        blend(coreEnd, end);
    }
}

// The alpha mask is not looked at, so a surface whose top byte is unused passes too. The format is
// read before the pixels are tested, so it must be set.
bool canBlendOnto(const SDL_Surface& s) {
    const SDL_PixelFormat& f = *s.format;
    return s.pixels && !SDL_MUSTLOCK(&s) && f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u &&
           f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu;
}

namespace {

// A surface over the view's pixels inside the window's surface, kept with the window and made
// again when the window's surface or the view changes.
struct ViewSurface {
    // The window's surface, not the window; it is kept only to be compared.
    SDL_Surface* window = nullptr;
    // Compared as well as the surface's address, because the view points into this memory.
    void* pixels = nullptr;
    SDL_Rect rect{};
    // Owned here, but it only borrows its pixels: freeing it leaves the window's surface intact.
    SDL_Surface* view = nullptr;
};
// viewOf and releaseDirectBlendTargets must use the same key, or the kept view would not be found
// again.
constexpr const char* kViewSurfaceKey = "qv.blend.view";

SDL_Surface* viewOf(SDL_Window* window, SDL_Surface* surface, const SDL_Rect& rect) {
    auto* kept = static_cast<ViewSurface*>(SDL_GetWindowData(window, kViewSurfaceKey));
    if (!kept) {
        kept = new ViewSurface();
        SDL_SetWindowData(window, kViewSurfaceKey, kept);
    }
    // Reuses the view only while surface, pixels and box are all the same; after any change the
    // old one would point at the wrong place.
    if (kept->view && kept->window == surface && kept->pixels == surface->pixels &&
        SDL_RectEquals(&kept->rect, &rect))
        return kept->view;
    if (kept->view) SDL_FreeSurface(kept->view);
    // Four bytes a pixel: directBlendTarget has checked the surface with canBlendOnto before
    // calling.
    auto* first = static_cast<std::uint8_t*>(surface->pixels) +
                  std::size_t(rect.y) * std::size_t(surface->pitch) + std::size_t(rect.x) * 4;
    // Keeps the window surface's pitch, so stepping down a row in the view steps down a full row
    // of the window. If SDL fails, the null is kept and the next call tries again.
    kept->view = SDL_CreateRGBSurfaceWithFormatFrom(first, rect.w, rect.h, 32, surface->pitch,
                                                    surface->format->format);
    kept->window = surface;
    kept->pixels = surface->pixels;
    kept->rect = rect;
    return kept->view;
}

}  // namespace

std::optional<PixelRect> outputView(SDL_Renderer* renderer, ViewScale& scale) {
    // Reset first, so an early return leaves the caller with an unstretched scale.
    scale = {};
    if (SDL_GetRenderTarget(renderer) || SDL_RenderIsClipEnabled(renderer)) return std::nullopt;
    SDL_RenderGetScale(renderer, &scale.x, &scale.y);
    int logicalW = 0, logicalH = 0, w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    PixelRect out{view.x, view.y, view.w, view.h};
    if (scale.stretched()) {
        // Only a logical size is understood: SDL gives the viewport in logical units, so the
        // output's is found as SDL finds it (the view as wide or as high as the output,
        // centred), and checked against what SDL reports.
        if (logicalW <= 0 || logicalH <= 0 || scale.x != scale.y) return std::nullopt;
        // Compares the shapes to find which side has bars. A logical 1280 × 720 in a 1920 × 1200
        // output has scale 1.5 and is the wider shape, so the view is 1080 high with bars of 60
        // above and below.
        float want = float(logicalW) / float(logicalH), real = float(w) / float(h);
        if (std::fabs(want - real) < 0.0001f) {
            out = {0, 0, w, h};
        } else if (want > real) {
            int vh = int(std::floor(double(logicalH) * double(scale.y)));
            out = {0, (h - vh) / 2, w, vh};
        } else {
            int vw = int(std::floor(double(logicalW) * double(scale.x)));
            out = {(w - vw) / 2, 0, vw, h};
        }
        // Turned back into logical units, the corner must match the viewport SDL gave: for the
        // example above y = 60 / 1.5 = 40. A viewport set elsewhere by the program fails here.
        if (int(std::floor(double(out.x) / scale.x)) != view.x ||
            int(std::floor(double(out.y) / scale.y)) != view.y)
            return std::nullopt;
    } else if (logicalW != 0 && (logicalW != view.w || logicalH != view.h)) {
        // A logical size drawn at its own size (a replay in a window of the recorded size)
        // only places the view.
        return std::nullopt;
    }
    // Blending writes to memory directly, so a view reaching outside the output is refused.
    if (out.w <= 0 || out.h <= 0 || out.x < 0 || out.y < 0 || out.x + out.w > w ||
        out.y + out.h > h)
        return std::nullopt;
    scale.viewX = out.x;
    scale.viewY = out.y;
    scale.outputW = w;
    scale.outputH = h;
    return out;
}

std::optional<PixelRect> unscaledView(SDL_Renderer* renderer) {
    ViewScale scale;
    std::optional<PixelRect> view = outputView(renderer, scale);
    // outputView also answers for stretched views, so the scale has to be tested here.
    if (scale.stretched()) return std::nullopt;
    return view;
}

SDL_Surface* directBlendTarget(SDL_Renderer* renderer, ViewScale& scale) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window) return nullptr;
    std::optional<PixelRect> found = outputView(renderer, scale);
    if (!found) return nullptr;
    SDL_Rect view{found->x, found->y, found->w, found->h};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // SDL may hold drawing commands back in a batch; unless they are carried out now, they would
    // land later over the blended pixels.
    SDL_RenderFlush(renderer);
    // Asked for on each call rather than kept, since SDL replaces a window's surface when its size
    // changes.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // The view was worked out in the renderer's output pixels, so it fits the surface only if both
    // have the same size.
    if (!surface || surface->w != w || surface->h != h || !canBlendOnto(*surface)) return nullptr;
    if (view.x == 0 && view.y == 0 && view.w == w && view.h == h) return surface;
    SDL_Surface* inView = viewOf(window, surface, view);
    return inView && canBlendOnto(*inView) ? inView : nullptr;
}

SDL_Surface* directBlendTarget(SDL_Renderer* renderer) {
    ViewScale scale;
    SDL_Surface* target = directBlendTarget(renderer, scale);
    // A stretched target is dropped here, because a caller of this form gets no scale and would
    // draw at the wrong size. The flush has happened by then all the same.
    return scale.stretched() ? nullptr : target;
}

void releaseDirectBlendTargets(SDL_Window* window) {
    // Setting null hands back the old value and clears it in one step, so a second call finds
    // nothing and returns.
    auto* kept = static_cast<ViewSurface*>(SDL_SetWindowData(window, kViewSurfaceKey, nullptr));
    if (!kept) return;
    if (kept->view) SDL_FreeSurface(kept->view);
    delete kept;
}

}  // namespace qv::sdl
