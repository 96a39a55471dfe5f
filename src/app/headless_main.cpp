/*
 * Steps a session without a window until it ends, and draws offscreen when a screen capture is
 * pending.
 */
#include "app/headless_main.hpp"

#include <memory>

#include "app/options.hpp"
#include "app/session.hpp"
#include "art/game_picture_book.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/window/forwarding_log.hpp"
#include "platform/sdl/window/offscreen_capture.hpp"

namespace qv {

int runHeadless(const RunOptions& options) {
    sdl::ForwardingLog log;
    GamePictureBook pictures;
    sdl::OffscreenCapture capture(log, pictures);
    FrontEndServices frontEnd;
    frontEnd.capture = &capture;
    auto created = Session::create(options, frontEnd, false);
    // An int here is an exit status: no session was made.
    if (auto* code = std::get_if<int>(&created)) return *code;
    Session& session = *std::get<std::unique_ptr<Session>>(created);
    Engine& engine = session.engine();
    log.attach(&engine.log());
    capture.setTrace(&engine.trace());
    // A capture asked for at the end of a frame is served before the next one starts.
    while (session.step())
        if (capture.pending()) capture.serve(engine);
    // The step that ends the loop may itself have asked for a capture.
    if (capture.pending()) capture.serve(engine);
    int status = session.finish();
    // The log and the capture are declared before the session and so outlive it; detaching leaves
    // them no pointer into its engine.
    capture.setTrace(nullptr);
    log.attach(nullptr);
    return status;
}

}  // namespace qv
