// The browser front-end: the game on the page's canvas, its frames driven by the browser's
// animation frames, and the browser's own services (saved data, share sheet, links,
// notifications).
#include "app/web_main.hpp"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "app/session.hpp"
#include "art/game_picture_book.hpp"
#include "music/game_sound_bank.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/audio/sdl_audio_sink.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/event_pump.hpp"
#include "platform/sdl/window/forwarding_log.hpp"
#include "platform/sdl/window/frame_clock.hpp"
#include "platform/sdl/window/frame_painter.hpp"
#include "platform/sdl/window/input_mapping.hpp"
#include "platform/sdl/window/present_pacer.hpp"
#include "platform/sdl/window/sdl_display.hpp"
#include "platform/sdl/window/sdl_screen_capture.hpp"
#include "platform/sdl/window/sdl_system.hpp"
#include "platform/sdl/window/sdl_window.hpp"
#include "platform/sdl/window/text_field_follow.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_links.hpp"
#include "platform/web/web_page.hpp"
#include "platform/web/web_reminders.hpp"
#include "platform/web/web_share.hpp"
#include "platform/web/web_sound_sink.hpp"
#include "platform/web/web_storage.hpp"
#include "platform/web/web_text_entry.hpp"

namespace qv {

namespace {

double now() {
    return sdl::clockSeconds();
}

// Where the page has to mix the sound itself (no audio worklet), SDL's audio runs its callbacks
// on the page's own thread, each with a fixed cost on top of making the sound: 2048 frames at
// 48 kHz is 43 ms of sound a callback, 23 callbacks a second instead of the window's 47, with
// effects still heard within a frame or three.
constexpr int kAudioBufferFrames = 2048;

// Everything the page's frames work on; it lives as long as the page.
struct WebGame {
    static inline const GameSoundBank sounds;
    sdl::ForwardingLog log;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<AudioSink> audio;
    sdl::SdlDisplay display;
    std::unique_ptr<web::WebLinks> links;
    std::unique_ptr<sdl::SdlScreenCapture> capture;
    web::WebShare share;
    web::WebTextEntry textEntry;
    web::WebReminderPresenter reminders;
    std::unique_ptr<Session> session;
    std::unique_ptr<sdl::TextRenderer> text;
    GamePictureBook pictures;
    std::unique_ptr<sdl::FramePainter> painter;
    std::unique_ptr<sdl::EventPump> pump;
    std::unique_ptr<sdl::FrameClock> clock;
    sdl::PresentPacer pacer;
    bool inBackground = false;
    bool pageHidden = false;
    bool firstFrameReported = false;
    int framesSinceText = 0;
    std::string sceneText, sceneTextSent;

    // In the background time stands still, as for an app a phone sent to the background: one
    // step tells the game, then no step runs until the page is in front again. Nothing is
    // heard meanwhile, neither the song nor an effect.
    void enterBackground() {
        if (inBackground) return;
        inBackground = true;
        web::holdAudio(true);
        Engine& engine = session->engine();
        engine.input().focus(false);
        engine.setDrawHook(nullptr, nullptr);
        session->step();
        engine.trace().flush();
    }

    // Where the scene goes on the canvas, as in the window: the whole drawable from 4:3 to
    // 21:9, the largest rectangle of those shapes with bars around it beyond them. When the
    // page changes size (a phone turned, the browser's bars), the game's screen follows as an
    // input.
    Screen drawable{0, 0};
    sdl::ViewRect view;
    void followView() {
        Screen d = window->drawableSize();
        if (d.width == drawable.width && d.height == drawable.height) return;
        drawable = d;
        view = sdl::landscapeView(d.width, d.height);
        window->setViewport(view);
        pump->setView(view);
        painter->setAlwaysClear(true);
        Engine& engine = session->engine();
        if (engine.screen().width != view.w || engine.screen().height != view.h)
            engine.input().resize(view.w, view.h);
    }

    // Whether a tap at this point of the page would focus a field, as the engine's input phase
    // will decide it: the front-most collider there, unless an open dropdown takes the tap.
    static bool fieldAt(void* context, float x, float y) {
        auto* g = static_cast<WebGame*>(context);
        Scene* scene = g->session->engine().scene();
        if (!scene || g->inBackground || scene->openDropdown()) return false;
        sdl::WindowMetrics m = g->window->metrics();
        std::optional<Vec2> p =
            sdl::drawableToView(sdl::windowToScreen({x, y}, m), g->view, m.drawableHeight);
        if (!p) return false;
        Vec3 w = scene->mainCamera().screenToWorld({p->x, p->y, 0});
        GameObject* target = scene->pick({w.x, w.y});
        return target && target->inputField() && target->inputField()->enabled();
    }

    // The page's text field goes where the game's focused field is, with its text.
    void followField(std::optional<sdl::WindowRect> rect) {
        InputField* field =
            rect && session->engine().scene() ? session->engine().scene()->focusedField() : nullptr;
        if (!field) {
            textEntry.follow(std::nullopt, {}, {});
            return;
        }
        // The canvas fills the page, so window points are the page's CSS pixels.
        textEntry.follow(web::WebTextEntry::Box{rect->x, rect->y, rect->w, rect->h}, field->text(),
                         field->placeholder);
    }

    void frame();
    void finish();
};

WebGame* game = nullptr;

void WebGame::frame() {
    Engine& engine = session->engine();
    share.deliver(engine.input());
    pump->poll(engine.input(), engine.services().audio, true);
    // After the touches of the frame: the touch that focused a field comes before its typing.
    textEntry.deliver(engine.input());
    pump->takeResized();
    // A phone held upright waits behind the page's note to turn it, as in the background: the
    // game is played sideways only, and never sees the upright screen (turned back, its screen
    // is the one it had).
    if (pageHidden || web::pageUpright() || !pump->active()) {
        enterBackground();
        return;
    }
    followView();
    if (inBackground) {
        inBackground = false;
        web::holdAudio(false);
        engine.input().focus(true);
        clock->reset(now());
    }

    int steps = clock->due(now());
    if (steps == 0) return;
    // The game asks for its frame rate; steps keep theirs, only the drawing follows it.
    pacer.setRate(display.targetFrameRate());
    bool show = pacer.due(now());
    bool running = true;
    // Only the last step of a batch is drawn: the others would be painted over unseen.
    for (int i = 0; i < steps && running; ++i) {
        if (show && i == steps - 1)
            engine.setDrawHook(&sdl::FramePainter::hook, painter.get());
        else
            engine.setDrawHook(nullptr, nullptr);
        running = session->step();
    }
    engine.setDrawHook(nullptr, nullptr);
    // A picture asked for in an undrawn step needs the frame drawn after all.
    if (!show && capture->pending()) {
        sdl::FramePainter::hook(painter.get(), engine);
        show = true;
    }
    if (show) {
        if (capture->pending()) capture->serve(window->renderer());
        followField(sdl::followTextField(engine, *window));
        window->present();
        pacer.presented(now());
    }
    if (show && !firstFrameReported) {
        firstFrameReported = true;
        web::reportFirstFrame();
    }
    // Twice a second is often enough for a reader of the page, and keeps the work small.
    if (engine.scene() && ++framesSinceText >= 30) {
        framesSinceText = 0;
        web::publishSceneText(*engine.scene(), sceneText, sceneTextSent);
    }
    engine.trace().flush();
    if (!running) finish();
}

void WebGame::finish() {
    web::stopFrames();
    session->finish();
    web::persistSavedData();
}

void pageVisibility(void*, bool hidden) {
    if (!game) return;
    game->pageHidden = hidden;
    if (hidden) game->enterBackground();
}

}  // namespace

int runWeb(const RunOptions& options) {
    RunOptions o = options;
    // The page keeps the data folder on IndexedDB and has loaded it before this runs.
    if (!o.dataDir) o.dataDir = std::filesystem::path(web::kDataDir);
    auto* g = new WebGame();

    sdl::WindowSettings settings;
    // The canvas fills the page; SDL follows the page's size from here on.
    web::PageSize page = web::pageSize();
    settings.width = page.width;
    settings.height = page.height;
    settings.resizable = true;
    settings.renderer = sdl::WindowSettings::Renderer::Accelerated;
    g->window = sdl::Window::open(settings, g->log);
    if (!g->window) {
        std::fprintf(stderr, "quorvane: error: this browser cannot draw the game (no WebGL)\n");
        return 1;
    }
    Screen d = g->window->drawableSize();
    sdl::ViewRect view = sdl::landscapeView(d.width, d.height);
    o.screen = {view.w, view.h};
    o.screenGiven = true;

    int audioRate = web::prepareAudio(WebGame::sounds.sampleRate());
    // The sound is made and mixed on the browser's audio thread where it can; SDL's mixer, on the
    // page's thread, is opened only where it cannot.
    g->audio = std::make_unique<web::WebSoundSink>(WebGame::sounds, [g] {
        return SdlAudioSink::open(g->log, WebGame::sounds, kAudioBufferFrames);
    });
    g->links = std::make_unique<web::WebLinks>(g->log);
    g->capture = std::make_unique<sdl::SdlScreenCapture>(g->log);
    FrontEndServices frontEnd;
    frontEnd.audio = g->audio.get();
    frontEnd.display = &g->display;
    frontEnd.links = g->links.get();
    frontEnd.capture = g->capture.get();
    frontEnd.share = &g->share;
    frontEnd.reminderPresenter = &g->reminders;
    frontEnd.afterStoreWrite = web::persistSavedData;

    auto created = Session::create(o, frontEnd, true);
    if (auto* code = std::get_if<int>(&created)) return *code;
    g->session = std::move(std::get<std::unique_ptr<Session>>(created));
    Engine& engine = g->session->engine();
    g->log.attach(&engine.log());
    g->display.setTrace(&engine.trace());
    g->links->setTrace(&engine.trace());
    g->capture->setTrace(&engine.trace());
    g->share.setTrace(&engine.trace());
    engine.log().info(g->window->description());
    if (audioRate != 0 && audioRate != WebGame::sounds.sampleRate())
        engine.log().info("audio: the page's audio runs at " + std::to_string(audioRate) +
                          " Hz; SDL converts the sound to it");

    g->text = std::make_unique<sdl::TextRenderer>(engine.log());
    g->painter = std::make_unique<sdl::FramePainter>(g->window->renderer(), *g->text, engine.log(),
                                                     g->pictures,
                                                     sdl::FramePainterOptions::forRenderer(false));
    g->pump = std::make_unique<sdl::EventPump>(*g->window);
    g->followView();
    g->clock = std::make_unique<sdl::FrameClock>(engine.fps());
    g->clock->reset(now());
    g->pageHidden = web::pageHidden();
    g->textEntry.setFieldFinder(&WebGame::fieldAt, g);
    game = g;
    web::onVisibilityChange(pageVisibility, nullptr);
    // The browser calls the frame at its display rate; the clock decides how many steps run.
    web::runFrames([](void* g) { static_cast<WebGame*>(g)->frame(); }, g);
    return 0;
}

}  // namespace qv

// The page fetched a whole font face for letters on screen that no font had (page_fonts.js):
// 1 once the game draws from it.
extern "C" EMSCRIPTEN_KEEPALIVE int qv_web_font_added(const char* path) {
    if (!qv::game || !qv::game->text || !path) return 0;
    return qv::game->text->addFontFile(path) ? 1 : 0;
}
