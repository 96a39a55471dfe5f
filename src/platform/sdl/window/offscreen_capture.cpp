/*
 * Holds capture requests until serve, which draws the engine's current frame into a memory surface
 * through a software renderer and hands that renderer to the requests. The surface, renderer and
 * painter are built together by ensureRenderer and torn down together by release, at a change of
 * screen size, a failure or destruction.
 */
#include "platform/sdl/window/offscreen_capture.hpp"

#include <SDL.h>

#include <string>

#include "platform/engine.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/frame_painter.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {

OffscreenCapture::OffscreenCapture(Log& log, PictureBook& pictures)
    : log_(log), pictures_(pictures), requests_(log) {}

OffscreenCapture::~OffscreenCapture() {
    release();
}

void OffscreenCapture::captureAtEndOfFrame(const std::filesystem::path& file,
                                           std::function<void(bool)> onDone) {
    requests_.captureAtEndOfFrame(file, std::move(onDone));
}

void OffscreenCapture::release() {
    // Textures of the text and picture caches belong to the renderer: they go first.
    painter_.reset();
    if (text_) text_->clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    // The renderer draws into this surface, so it has to be destroyed before the surface is freed.
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
    size_ = {0, 0};
}

bool OffscreenCapture::ensureRenderer(const Screen& screen) {
    if (renderer_ && screen.width == size_.width && screen.height == size_.height) return true;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // The error text is taken before release, whose SDL calls could replace it; release then
        // frees a surface left without a renderer.
        log_.error(std::string("cannot draw a picture of the screen offscreen: ") + SDL_GetError());
        release();
        return false;
    }
    size_ = screen;
    // The text renderer object outlives a change of size; release has emptied it of the old
    // renderer's textures.
    if (!text_) text_ = std::make_unique<TextRenderer>(log_);
    FramePainterOptions options = FramePainterOptions::forRenderer(true);
    options.alwaysClear = true;
    painter_ = std::make_unique<FramePainter>(renderer_, *text_, log_, pictures_, options);
    return true;
}

void OffscreenCapture::serve(Engine& engine) {
    if (!pending()) return;
    const Screen screen = engine.screen();
    if (!ensureRenderer(screen)) {
        // No picture can be drawn: every caller hears that its capture failed.
        requests_.failAll();
        return;
    }
    painter_->draw(engine);
    requests_.serve(renderer_);
}

}  // namespace qv::sdl
