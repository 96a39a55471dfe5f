// The floor the browser build is measured against: an SDL window on the page's canvas that
// only clears and presents each animation frame, built with the same libraries and flags as
// the game. bench/web/measure.js compares their CPU per frame.
#include <SDL.h>
#include <emscripten.h>

namespace {

SDL_Renderer* renderer = nullptr;
Uint8 shade = 0;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    // A colour that changes, so no frame can be skipped as unchanged.
    shade = Uint8(shade + 1);
    SDL_SetRenderDrawColor(renderer, 5, 6, Uint8(15 + shade % 16), 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int width = EM_ASM_INT({ return window.innerWidth; });
    int height = EM_ASM_INT({ return window.innerHeight; });
    SDL_Window* window =
        SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
