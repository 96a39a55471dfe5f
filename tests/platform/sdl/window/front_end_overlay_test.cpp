// What the window draws over the game: the muted sign shows in the bottom-left corner only
// while the sound is off. Pictures of both are kept in the build folder.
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

// The brightest pixel of the sign's corner after drawing the overlay over a dark frame.
int cornerBrightness(bool muted, const char* picture) {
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
        overlay.draw(sheet, muted, screen, 0);
        text.clear();
    }
    SDL_RenderPresent(renderer);
    std::filesystem::path out = std::filesystem::path(QV_WINDOW_TEST_OUTPUT) / "overlay";
    std::filesystem::create_directories(out);
    IMG_SavePNG(target, (out / picture).string().c_str());
    int brightest = 0;
    SDL_LockSurface(target);
    for (int y = screen.height - 60; y < screen.height; ++y)
        for (int x = 0; x < 60; ++x) {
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
    EXPECT_GT(cornerBrightness(true, "muted.png"), 600);
    EXPECT_LT(cornerBrightness(false, "sound-on.png"), 100);
}

}  // namespace
}  // namespace qv::sdl
