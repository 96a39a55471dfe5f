/*
 * Traces the request first, whatever comes of it, then copies the url because SDL needs a
 * null-terminated string.
 */
#include "platform/sdl/window/sdl_links.hpp"

#include <SDL.h>

#include <string>

#include "platform/services/log.hpp"
#include "platform/trace.hpp"

namespace qv::sdl {

void SdlLinks::open(std::string_view url) {
    if (trace_) trace_->event("link").field("url", url);
    std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) log_.warning("cannot open " + text + ": " + SDL_GetError());
}

}  // namespace qv::sdl
