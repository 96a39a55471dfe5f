/*
 * Divides clock ticks by their frequency to get seconds; sleeping drops fractions of a
 * millisecond, so 0.0029 sleeps 2.
 */
#include "platform/sdl/window/sdl_system.hpp"

#include <SDL.h>

#include <algorithm>

namespace qv::sdl {

double clockSeconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void sleepFor(double seconds) {
    SDL_Delay(Uint32(std::max(1.0, seconds * 1000.0)));
}

void quit() {
    SDL_Quit();
}

}  // namespace qv::sdl
