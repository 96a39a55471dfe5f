#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/camera.hpp"
#include "platform/device_services.hpp"
#include "platform/sdl/window/sdl_screen_capture.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace qv {
class Engine;
class Log;
class PictureBook;
class Trace;
}  // namespace qv

namespace qv::sdl {

class FramePainter;
class TextRenderer;

// Screen capture without a display: when the game asks for a picture, the frame that asked is
// drawn with the window's own painters on SDL's software renderer into a surface in memory
// and written as PNG. Nothing is drawn on any other frame, so a headless run that never
// shares runs as fast as ever; the renderer, fonts and painters are made at the first capture.
class OffscreenCapture : public ScreenCaptureService {
  public:
    // `pictures` draws the game's pictures and outlives the capture.
    OffscreenCapture(Log& log, PictureBook& pictures);
    ~OffscreenCapture() override;
    void setTrace(Trace* trace) { requests_.setTrace(trace); }

    void captureAtEndOfFrame(const std::filesystem::path& file,
                             std::function<void(bool ok)> onDone) override;
    bool pending() const { return requests_.pending(); }
    // Draws the engine's current frame offscreen and serves every waiting request from it.
    void serve(Engine& engine);

  private:
    bool ensureRenderer(const Screen& screen);
    void release();

    Log& log_;
    PictureBook& pictures_;
    SdlScreenCapture requests_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Screen size_{0, 0};
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<FramePainter> painter_;
};

}  // namespace qv::sdl
