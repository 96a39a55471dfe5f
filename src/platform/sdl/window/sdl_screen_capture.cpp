/*
 * Saves the renderer's current frame as PNG for callers that queued a request. Requests gather in
 * requests_ until serve or failAll swaps them into serving_, handles them in the order asked and
 * passes each result to its callback. savePng does the reading and writing and keeps no state, so
 * it also works without the queue.
 */
#include "platform/sdl/window/sdl_screen_capture.hpp"

#include <SDL.h>

#include <cmath>
#include <system_error>

#include "platform/sdl/window/png_files.hpp"
#include "platform/services/log.hpp"
#include "platform/trace.hpp"

namespace qv::sdl {

SdlScreenCapture::SdlScreenCapture(Log& log) : log_(log) {
    // The two vectors trade buffers at every swap, so both get the room.
    requests_.reserve(4);
    serving_.reserve(4);
}

void SdlScreenCapture::captureAtEndOfFrame(const std::filesystem::path& file,
                                           std::function<void(bool)> onDone) {
    requests_.push_back({file, std::move(onDone)});
}

void SdlScreenCapture::serve(SDL_Renderer* renderer) {
    // A caller may ask for another capture from its callback; that one waits for a new frame.
    serving_.swap(requests_);
    for (Request& r : serving_) {
        bool ok = savePng(renderer, r.file, log_);
        if (trace_)
            trace_->event("capture").field("file", r.file.filename().string()).field("ok", ok);
        // The callback may queue another capture but must not call serve or failAll, which would
        // swap serving_ under this loop.
        if (r.onDone) r.onDone(ok);
    }
    // Anything left here would return to requests_ at the next swap and be served again.
    serving_.clear();
}

void SdlScreenCapture::failAll() {
    serving_.swap(requests_);
    for (Request& r : serving_) {
        log_.error("cannot write " + r.file.string() + ": no frame could be drawn");
        if (trace_)
            trace_->event("capture").field("file", r.file.filename().string()).field("ok", false);
        if (r.onDone) r.onDone(false);
    }
    serving_.clear();
}

bool SdlScreenCapture::savePng(SDL_Renderer* renderer, const std::filesystem::path& file,
                               Log& log) {
    // Without a rectangle SDL reads the viewport, which is the letterboxed area when the view
    // is scaled; its size in pixels is the viewport times the render scale.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    // Rounded, not cut: a viewport 853 wide at scale 1.5 is 1279.5, which gives 1280 pixels.
    int w = int(std::lround(float(viewport.w) * sx)), h = int(std::lround(float(viewport.h) * sy));
    if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        log.error("cannot capture the screen into " + file.string() + ": " + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                   surface->pitch) == 0;
    if (!ok) log.error("cannot read the drawn frame for " + file.string() + ": " + SDL_GetError());
    // A bare file name has no folder to make. ec is not read; the result rests on the save below.
    if (ok && file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::string error;
    // Qualified because the plain name would find this class's own savePng.
    if (ok && !sdl::savePng(*surface, file, error)) {
        log.error(error);
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace qv::sdl
