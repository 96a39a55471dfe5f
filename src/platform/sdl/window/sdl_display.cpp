/*
 * Only stores the asked frame rate, while the sleep and orientation settings go straight to SDL.
 * Each call also leaves a trace event when a trace is set.
 */
#include "platform/sdl/window/sdl_display.hpp"

#include <SDL.h>

#include "platform/trace.hpp"

namespace qv::sdl {

void SdlDisplay::setTargetFrameRate(int fps) {
    targetFrameRate_ = fps;
    if (trace_) trace_->event("display").field("call", "target_frame_rate").field("fps", fps);
}

void SdlDisplay::setNeverSleep(bool never) {
    neverSleep_ = never;
    if (never)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    if (trace_) trace_->event("display").field("call", "never_sleep").field("value", never);
}

void SdlDisplay::setOrientation(Orientation o) {
    // Only a phone turns; the hint tells SDL which ways the game may be held there.
    const char* hints[] = {"LandscapeLeft", "LandscapeRight", "Portrait",
                           "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown"};
    // The enum's value indexes both lists, so their order must follow it: value 2 asks SDL for
    // Portrait and is traced as portrait.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, hints[int(o)]);
    const char* names[] = {"landscape_left", "landscape_right", "portrait", "auto"};
    if (trace_) trace_->event("display").field("call", "orientation").field("value", names[int(o)]);
}

}  // namespace qv::sdl
