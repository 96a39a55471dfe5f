/*
 * Blends finished pictures into 32-bit surfaces on the CPU. Building a picture premultiplies its
 * pixels and notes each row's visible span and longest opaque run; drawing cuts these to the
 * surface and the clip, then blends or copies each stretch. On x86 a row goes through AVX2 or SSE2
 * code first and the scalar formula finishes it, all with the same rounding. A window's surface is
 * handed out only while the renderer's coordinates are plain output pixels.
 */
#include "platform/sdl/window/surface_blend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_BLEND_X86 1
#endif

namespace qv::sdl {

namespace {

// v × f / 255, rounded to nearest, for v, f ≤ 255.
inline std::uint32_t scale(std::uint32_t v, std::uint32_t f) {
    // The largest sum, 65153 + 254 = 65407, fits in 16 bits, so the vector rows can take the same
    // steps in 16-bit lanes. For v = 200, f = 128: t = 25728, t >> 8 = 100, and 25828 >> 8 = 100
    // (exactly 100.39).
    std::uint32_t t = v * f + 128;
    return (t + (t >> 8)) >> 8;
}

#if defined(QV_BLEND_X86)
// Eight pixels at a time, each channel widened to 16 bits: d × (255 - a) / 255 + s.
__attribute__((target("avx2"))) int blendRowAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                 int n) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255),
                  half = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        // Spreads each pixel's alpha, its fourth 16-bit word, over all four of its words, so one
        // multiply serves every channel.
        __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
        __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
        __m256i tlo = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, alo)), half);
        __m256i thi = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, ahi)), half);
        tlo = _mm256_srli_epi16(_mm256_add_epi16(tlo, _mm256_srli_epi16(tlo, 8)), 8);
        thi = _mm256_srli_epi16(_mm256_add_epi16(thi, _mm256_srli_epi16(thi, 8)), 8);
        // Unpacking and packing both stay within 128-bit halves, so the pixels come back in their
        // original order. The saturating add matches the cap at 255 in `over`.
        __m256i out = _mm256_adds_epu8(_mm256_packus_epi16(tlo, thi), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

// The same four pixels at a time (every x86-64 has SSE2).
__attribute__((target("sse2"))) int blendRowSse2(std::uint32_t* dst, const std::uint32_t* src,
                                                 int n) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255),
                  half = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
        __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
        __m128i tlo = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, alo)), half);
        __m128i thi = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, ahi)), half);
        tlo = _mm_srli_epi16(_mm_add_epi16(tlo, _mm_srli_epi16(tlo, 8)), 8);
        thi = _mm_srli_epi16(_mm_add_epi16(thi, _mm_srli_epi16(thi, 8)), 8);
        __m128i out = _mm_adds_epu8(_mm_packus_epi16(tlo, thi), s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    return i;
}

// Asked at start-up because the AVX2 function is built in whatever the machine, and must not run
// on a processor without it.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Every path gives the same pixels as `over`, pixel by pixel.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
#if defined(QV_BLEND_X86)
    i = kHasAvx2 ? blendRowAvx2(dst, src, n) : blendRowSse2(dst, src, n);
#endif
    // Finishes the pixels too few for a full vector, or the whole row where there is no vector
    // code.
    for (; i < n; ++i) dst[i] = BlendPicture::over(src[i], dst[i]);
}

}  // namespace

std::uint32_t BlendPicture::premultiply(std::uint32_t p) {
    // Half-transparent red 0x80FF0000 becomes 0x80800000; a pixel with alpha 0 becomes 0, whatever
    // its colour was.
    std::uint32_t a = p >> 24;
    return (a << 24) | (scale((p >> 16) & 255, a) << 16) | (scale((p >> 8) & 255, a) << 8) |
           scale(p & 255, a);
}

std::uint32_t BlendPicture::over(std::uint32_t s, std::uint32_t d) {
    // 0x80800000 over opaque blue 0xFF0000FF: keep = 127, blue falls to 127, red is 0 + 128 and
    // alpha 127 + 128 = 255, giving 0xFF80007F. An opaque `s` makes keep 0 and replaces `d`; an
    // `s` of 0 leaves `d` unchanged.
    std::uint32_t keep = 255 - (s >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t c = scale((d >> shift) & 255, keep) + ((s >> shift) & 255);
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

BlendPicture::BlendPicture(const std::uint32_t* pixels, int stride, int width, int height)
    : width_(width), height_(height) {
    pixels_.resize(std::size_t(width) * std::size_t(height));
    rows_.resize(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // `stride` counts pixels, not bytes; the kept copy has no gaps between rows.
        const std::uint32_t* in = pixels + std::size_t(y) * std::size_t(stride);
        std::uint32_t* out = pixels_.data() + std::size_t(y) * std::size_t(width);
        Row& row = rows_[std::size_t(y)];
        int begin = width, end = 0, run = 0, bestBegin = 0, bestEnd = 0;
        for (int x = 0; x < width; ++x) {
            out[x] = premultiply(in[x]);
            std::uint32_t a = in[x] >> 24;
            if (a != 0) {
                begin = std::min(begin, x);
                end = x + 1;
            }
            // Alphas 0, 128, 255, 255, 0, 255 give the span [1, 6) and the core [2, 4); of equally
            // long runs the first wins.
            run = a == 255 ? run + 1 : 0;
            if (run > bestEnd - bestBegin) {
                bestBegin = x + 1 - run;
                bestEnd = x + 1;
            }
        }
        if (end <= begin) begin = end = 0;
        row = {std::uint16_t(begin), std::uint16_t(end), std::uint16_t(bestBegin),
               std::uint16_t(bestEnd)};
    }
}

std::size_t BlendPicture::blendOnto(SDL_Surface& target, int x, int y, bool copyCores) const {
    return blendOnto(target, x, y, copyCores, SDL_Rect{0, 0, target.w, target.h});
}

std::size_t BlendPicture::blendOnto(SDL_Surface& target, int x, int y, bool copyCores,
                                    const SDL_Rect& within) const {
    SDL_Rect clip{};
    SDL_Rect whole{0, 0, target.w, target.h};
    if (!SDL_IntersectRect(&within, &whole, &clip)) return 0;
    std::size_t copied = 0;
    // Rows of the picture, not of the surface: with y = -10 and the clip starting at 0, drawing
    // begins at row 10.
    int fromY = std::max(clip.y - y, 0), toY = std::min(height_, clip.y + clip.h - y);
    for (int r = fromY; r < toY; ++r) {
        const Row& row = rows_[std::size_t(r)];
        // The row's span, cut to the surface's width.
        int begin = std::max<int>(row.begin, clip.x - x),
            end = std::min<int>(row.end, clip.x + clip.w - x);
        if (end <= begin) continue;
        // `pitch` is in bytes, hence the byte pointer. `dst` stands for picture column 0, which
        // lies left of the surface when x is negative; `begin` is at least clip.x - x, so writing
        // starts inside the clip.
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     std::size_t(y + r) * target.pitch) +
                    x;
        const std::uint32_t* src = pixels_.data() + std::size_t(r) * std::size_t(width_);
        // A core cut away entirely collapses to zero length at one edge. Cores under 8 pixels are
        // blended with the rest and not counted as copied.
        int coreBegin = std::clamp<int>(row.coreBegin, begin, end),
            coreEnd = std::clamp<int>(row.coreEnd, begin, end);
        if (!copyCores || coreEnd - coreBegin < 8) {
            blendRow(dst + begin, src + begin, end - begin);
            continue;
        }
        blendRow(dst + begin, src + begin, coreBegin - begin);
        std::memcpy(dst + coreBegin, src + coreBegin, std::size_t(coreEnd - coreBegin) * 4);
        blendRow(dst + coreEnd, src + coreEnd, end - coreEnd);
        copied += std::size_t(coreEnd - coreBegin);
    }
    return copied;
}

bool canBlendOnto(const SDL_Surface& s) {
    // The alpha mask is not compared, so a surface that ignores its top byte passes too.
    const SDL_PixelFormat& f = *s.format;
    return s.pixels && !SDL_MUSTLOCK(&s) && f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u &&
           f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu;
}

SDL_Surface* directBlendTarget(SDL_Renderer* renderer) {
    if (SDL_GetRenderTarget(renderer)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window) return nullptr;
    int logicalW = 0, logicalH = 0, w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (logicalW != 0 || scaleX != 1 || scaleY != 1 || SDL_RenderIsClipEnabled(renderer))
        return nullptr;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    // Blending takes surface coordinates directly, so a viewport that shifts or narrows the
    // drawing rules it out.
    if (view.x != 0 || view.y != 0 || view.w != w || view.h != h) return nullptr;
    // Must come before the blending: draws still queued would otherwise land on top of it.
    SDL_RenderFlush(renderer);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != w || surface->h != h || !canBlendOnto(*surface)) return nullptr;
    return surface;
}

}  // namespace qv::sdl
