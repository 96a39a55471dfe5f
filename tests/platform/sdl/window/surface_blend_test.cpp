// The blender that copies kept pictures into the window's surface: the wide paths give the
// pixels of the one-pixel formula, opaque and clear pixels come out exact, a picture is cut to
// the surface's box, and a stretched picture samples the pixels SDL's stretch samples.
#include "platform/sdl/window/surface_blend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qv::sdl::testing {
namespace {

// Lets unique_ptr release surfaces through SDL_FreeSurface, since SDL allocated them and plain
// delete would be wrong.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Makes a 32-bit surface with each pixel set to fill. The loop treats the rows as one packed run,
// which holds while the pitch equals w * 4; pixel() goes through the pitch instead.
SurfacePtr makeSurface(int w, int h, std::uint32_t fill) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    auto* p = static_cast<std::uint32_t*>(s->pixels);
    for (int i = 0; i < w * h; ++i) p[i] = fill;
    return s;
}

// The pitch is in bytes, so it is divided by 4 to step whole 32-bit pixels. The caller keeps x and
// y inside the surface.
std::uint32_t pixel(const SDL_Surface& s, int x, int y) {
    return static_cast<const std::uint32_t*>(s.pixels)[y * (s.pitch / 4) + x];
}

// Checks the one-pixel formula against floating-point arithmetic, so that the next test can use it
// as its reference. For a = 128, c = 200, d = 90 the real value is (200 * 128 + 90 * 127) / 255 =
// 145.2, so 145 and 146 both pass.
TEST(SurfaceBlend, OverIsTheExactBlendWithinOneStep) {
    // Every alpha against a spread of colours: within one step of the real-valued blend,
    // and exact for clear and opaque pixels.
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t c : {0u, 1u, 77u, 128u, 200u, 255u}) {
            for (std::uint32_t d : {0u, 3u, 90u, 254u, 255u}) {
                std::uint32_t src = (a << 24) | (c << 16) | (c << 8) | c;
                // d fills only the lowest channel of the pixel underneath, so the two higher
                // channels blend over zero. The tolerance check reads the lowest channel alone.
                std::uint32_t out = BlendPicture::over(BlendPicture::premultiply(src), d);
                double want = (double(c) * a + double(d) * (255 - a)) / 255.0;
                EXPECT_LE(std::fabs(double(out & 255) - want), 1.0) << a << " " << c << " " << d;
                if (a == 0) {
                    // The whole 24-bit colour is compared here, so a clear pixel must also leave
                    // the two zero channels at zero.
                    EXPECT_EQ(out & 0xFFFFFFu, d);
                }
                if (a == 255) {
                    EXPECT_EQ(out & 0xFFFFFFu, (c << 16) | (c << 8) | c);
                }
            }
        }
    }
}

// Pictures as the window keeps them: colours of every kind (kept as they are), a few colours
// (kept as places in a palette, as a shape and its glow are), and clear margins around a
// round shape (each row kept only over its span).
struct PictureCase {
    const char* name;
    int colours;  // 0: any colour
    bool round;   // clear outside a circle
};

std::vector<std::uint32_t> makePicture(const PictureCase& c, int w, int h, std::mt19937& random) {
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < c.colours; ++i) {
        std::uint32_t a = i % 4 == 0 ? 255 : random() % 256;
        palette.push_back((a << 24) | (random() & 0xFFFFFFu));
    }
    std::vector<std::uint32_t> picture(std::size_t(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = picture[std::size_t(y * w + x)];
            if (c.colours > 0) {
                p = palette[random() % palette.size()];
            } else {
                std::uint32_t a = random() % 4 == 0 ? 255 : random() % 256;
                p = (a << 24) | (random() & 0xFFFFFFu);
            }
            double dx = x - w / 2.0, dy = (y - h / 2.0) * w / h;
            if (c.round && dx * dx + dy * dy > w * w / 4.0) p &= 0xFFFFFFu;
        }
    }
    // Opaque runs long enough for the cores to be copied.
    for (int y = 1; y < h - 1; ++y)
        for (int x = w / 2 - 6; x < w / 2 + 6; ++x) picture[std::size_t(y * w + x)] |= 0xFF000000u;
    return picture;
}

TEST(SurfaceBlend, WideRowsMatchThePixelFormulaAndCoresChangeNothing) {
    const PictureCase cases[] = {{"any colour", 0, false},
                                 {"a few colours", 12, false},
                                 {"round", 12, true},
                                 {"round, any colour", 0, true},
                                 {"256 colours", 256, true}};
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        const int w = 37, h = 9;  // rows long enough for the wide paths, with odd tails
        std::vector<std::uint32_t> picture = makePicture(c, w, h, random);
        BlendPicture blend(picture.data(), w, w, h);
        SurfacePtr under = makeSurface(50, 20, 0x00336699u);
        auto* base = static_cast<std::uint32_t*>(under->pixels);
        for (int i = 0; i < 50 * 20; ++i) base[i] = random() & 0xFFFFFFu;
        SurfacePtr whole = makeSurface(50, 20, 0), cored = makeSurface(50, 20, 0);
        SDL_BlitSurface(under.get(), nullptr, whole.get(), nullptr);
        SDL_BlitSurface(under.get(), nullptr, cored.get(), nullptr);
        blend.blendOnto(*whole, 5, 3, false);
        EXPECT_GT(blend.blendOnto(*cored, 5, 3, true), 0u) << "no core was copied";
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 50; ++x) {
                std::uint32_t want = pixel(*under, x, y);
                if (x >= 5 && x < 5 + w && y >= 3 && y < 3 + h)
                    want = BlendPicture::over(
                        BlendPicture::premultiply(picture[std::size_t((y - 3) * w + x - 5)]), want);
                ASSERT_EQ(pixel(*whole, x, y) & 0xFFFFFFu, want & 0xFFFFFFu) << x << "," << y;
                ASSERT_EQ(pixel(*cored, x, y), pixel(*whole, x, y)) << x << "," << y;
            }
        }
    }
}

// A picture of a few colours keeps a byte a pixel, and a round one only what shows.
TEST(SurfaceBlend, FewColoursAndClearMarginsTakeLessMemory) {
    std::mt19937 random(3);
    const int w = 64, h = 64;
    auto bytesOf = [&](const PictureCase& c) {
        std::vector<std::uint32_t> picture = makePicture(c, w, h, random);
        return BlendPicture(picture.data(), w, w, h).bytes();
    };
    std::size_t any = bytesOf({"any colour", 0, false});
    std::size_t few = bytesOf({"a few colours", 12, false});
    std::size_t round = bytesOf({"round", 12, true});
    EXPECT_GE(any, std::size_t(w * h * 4));
    EXPECT_LT(few, any / 3);
    EXPECT_LT(round, few * 85 / 100);
}

TEST(SurfaceBlend, APictureIsCutToTheSurface) {
    std::vector<std::uint32_t> picture(16 * 16, 0xFF112233u);
    BlendPicture blend(picture.data(), 16, 16, 16);
    SurfacePtr s = makeSurface(20, 20, 0);
    // The first two places each leave an 8 by 8 corner on the surface: -8 + 16 = 8 and 20 - 12 =
    // 8. At x = -20 the picture ends at -4, and y = 30 lies below the last row, so those two must
    // paint nothing.
    for (auto [x, y] : {std::pair{-8, -8}, std::pair{12, 12}, std::pair{-20, 0}, std::pair{0, 30}})
        blend.blendOnto(*s, x, y, true);
    int painted = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) painted += (pixel(*s, x, y) & 0xFFFFFFu) == 0x112233u;
    // The two corners span 0 to 7 and 12 to 19, so they don't overlap and the counts simply add up
    // to 128.
    EXPECT_EQ(painted, 8 * 8 + 8 * 8);
    EXPECT_TRUE(canBlendOnto(*s));
}

// Stretched as a scaled view stretches pictures: the same source pixel lands on each output
// pixel as with SDL's own scaled blit (a column or row off shows as a jump in a picture of
// random colours), cut where SDL cuts: by the view's box with the source found again, or
// (where the copy leaves the window's surface) stretched whole into a scratch surface and
// then cut, as SDL's software renderer does.
TEST(SurfaceBlend, StretchedPicturesSampleAsSdlsStretch) {
    struct StretchCase {
        const char* name;
        SDL_Rect from;  // w 0: the whole picture
        SDL_Rect to, bounds;
        bool cutAfter;
    };
    const SDL_Rect all{0, 0, 60, 40};
    const StretchCase cases[] = {
        {"larger", {}, {5, 3, 49, 16}, all, false},
        {"smaller", {}, {2, 2, 24, 6}, all, false},
        {"its own size", {}, {7, 9, 37, 9}, all, false},
        {"cut by the view's top left", {}, {4, 2, 49, 30}, {10, 5, 40, 30}, false},
        {"cut by the view's bottom right", {}, {30, 20, 40, 29}, {0, 0, 55, 38}, false},
        {"leaving the surface", {}, {-7, -3, 49, 16}, all, true},
        {"a part of it", {3, 2, 20, 5}, {10, 10, 27, 7}, all, false},
    };
    for (const PictureCase& look :
         {PictureCase{"any colour", 0, true}, {"a few colours", 12, true}}) {
        for (const StretchCase& c : cases) {
            SCOPED_TRACE(std::string(look.name) + ", " + c.name);
            std::mt19937 random(11);
            const int w = 37, h = 9;
            std::vector<std::uint32_t> picture = makePicture(look, w, h, random);
            SDL_Rect from = c.from.w ? c.from : SDL_Rect{0, 0, w, h};
            SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), w, h, 32, w * 4,
                                                              SDL_PIXELFORMAT_ARGB8888));
            SurfacePtr ours = makeSurface(60, 40, 0), sdls = makeSurface(60, 40, 0);
            auto* base = static_cast<std::uint32_t*>(ours->pixels);
            for (int i = 0; i < 60 * 40; ++i) base[i] = random() & 0xFFFFFFu;
            SDL_BlitSurface(ours.get(), nullptr, sdls.get(), nullptr);

            BlendPicture(picture.data(), w, w, h)
                .blendStretched(*ours, from, c.to, c.bounds, c.cutAfter, all);

            SDL_SetClipRect(sdls.get(), &c.bounds);
            SDL_Rect to = c.to;
            if (!c.cutAfter) {
                SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
                SDL_BlitScaled(src.get(), &from, sdls.get(), &to);
            } else {
                SurfacePtr scratch(
                    SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, SDL_PIXELFORMAT_ARGB8888));
                SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
                SDL_BlitScaled(src.get(), &from, scratch.get(), nullptr);
                SDL_SetSurfaceBlendMode(scratch.get(), SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(scratch.get(), nullptr, sdls.get(), &to);
            }
            int far = 0;
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 60; ++x) {
                    std::uint32_t a = pixel(*ours, x, y), b = pixel(*sdls, x, y);
                    for (int shift = 0; shift < 24; shift += 8)
                        far += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 3;
                }
            }
            // SDL's blenders cut where ours rounds: up to 3 steps (its unscaled blit, taken for
            // a copy of the picture's own size), never more.
            EXPECT_EQ(far, 0);
        }
    }
}

}  // namespace
}  // namespace qv::sdl::testing
