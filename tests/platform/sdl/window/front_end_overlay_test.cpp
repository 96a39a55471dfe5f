// What the window draws over the game: the muted sign shows in the bottom-left corner only
// while the sound is off, the paused sign in the middle only while the window is in the
// background. Pictures of each are kept in the build folder.
#include "platform/sdl/window/front_end_overlay.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

struct Area {
    int x, y, w, h;  // from the top-left corner
};
constexpr Area kCorner{0, 720 - 60, 60, 60};
constexpr Area kMiddle{640 - 40, 360 - 40, 80, 80};

// The brightest pixel of an area after drawing the overlay over a dark frame.
int brightness(bool muted, bool paused, Area area, const char* picture) {
    const Screen screen{1280, 720};
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_SetRenderDrawColor(renderer, 10, 14, 36, 255);
    SDL_RenderClear(renderer);
    MemoryLog log;
    {
        TextRenderer text(log);
        DesktopShareSheet sheet(log);
        FrontEndOverlay overlay(renderer, text);
        overlay.draw(sheet, muted, screen, 0, paused);
        text.clear();
    }
    SDL_RenderPresent(renderer);
    std::filesystem::path out = std::filesystem::path(QV_WINDOW_TEST_OUTPUT) / "overlay";
    std::filesystem::create_directories(out);
    IMG_SavePNG(target, (out / picture).string().c_str());
    int brightest = 0;
    SDL_LockSurface(target);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x],
                       target->format, &r, &g, &b);
            brightest = std::max(brightest, int(r) + g + b);
        }
    SDL_UnlockSurface(target);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    return brightest;
}

TEST(FrontEndOverlay, ShowsTheMutedSignOnlyWhileMuted) {
    EXPECT_GT(brightness(true, false, kCorner, "muted.png"), 600);
    EXPECT_LT(brightness(false, false, kCorner, "sound-on.png"), 100);
}

TEST(FrontEndOverlay, ShowsThePausedSignOnlyWhilePaused) {
    EXPECT_GT(brightness(false, true, kMiddle, "paused.png"), 600);
    EXPECT_LT(brightness(false, false, kMiddle, "playing.png"), 100);
}

}  // namespace
}  // namespace qv::sdl
