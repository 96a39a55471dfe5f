#pragma once
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/device_services.hpp"

struct SDL_Renderer;

namespace qv {
class Log;
class Trace;
}  // namespace qv

namespace qv::sdl {

// Writes the drawn frame to PNG files. The game asks during a frame; the window serves the
// requests once the frame is drawn and before it is presented, while the renderer still
// holds it.
class SdlScreenCapture : public ScreenCaptureService {
  public:
    explicit SdlScreenCapture(Log& log);
    // Every capture goes into the trace once the session's trace exists.
    void setTrace(Trace* trace) { trace_ = trace; }

    void captureAtEndOfFrame(const std::filesystem::path& file,
                             std::function<void(bool ok)> onDone) override;
    bool pending() const { return !requests_.empty(); }
    // Writes every waiting request from the renderer's current frame and tells each caller.
    void serve(SDL_Renderer* renderer);
    // Tells every waiting caller that its capture failed (no frame could be drawn).
    void failAll();

    // Reads what the renderer holds now as 8-bit RGB and saves it as PNG (folders made as
    // needed). False, with a log line, when it could not.
    static bool savePng(SDL_Renderer* renderer, const std::filesystem::path& file, Log& log);

  private:
    struct Request {
        std::filesystem::path file;
        std::function<void(bool)> onDone;
    };
    Log& log_;
    Trace* trace_ = nullptr;
    std::vector<Request> requests_;
    std::vector<Request> serving_;
};

}  // namespace qv::sdl
