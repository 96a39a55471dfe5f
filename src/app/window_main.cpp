// The desktop front-end: a window, the game's scenes drawn in it at a fixed step rate, and the
// desktop's own services (sound, links, display, screen capture).
#include "app/window_main.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/options.hpp"
#include "app/session.hpp"
#include "app_identity.hpp"
#include "art/game_picture_book.hpp"
#include "localization/script_fonts.hpp"
#include "music/game_sound_bank.hpp"
#include "platform/desktop/libnotify_presenter.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/audio/sdl_audio_sink.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "platform/sdl/window/event_pump.hpp"
#include "platform/sdl/window/forwarding_log.hpp"
#include "platform/sdl/window/frame_clock.hpp"
#include "platform/sdl/window/frame_painter.hpp"
#include "platform/sdl/window/front_end_overlay.hpp"
#include "platform/sdl/window/present_pacer.hpp"
#include "platform/sdl/window/sdl_display.hpp"
#include "platform/sdl/window/sdl_links.hpp"
#include "platform/sdl/window/sdl_screen_capture.hpp"
#include "platform/sdl/window/sdl_system.hpp"
#include "platform/sdl/window/sdl_window.hpp"
#include "platform/sdl/window/text_field_follow.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/game_files.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv {

namespace {

double now() {
    return sdl::clockSeconds();
}

// Saves a picture of each scene a moment after it loads (--screenshots DIR, --screenshot-after).
class SceneShots {
  public:
    SceneShots(std::optional<std::filesystem::path> dir, double after)
        : dir_(std::move(dir)), after_(after) {}
    void afterFrame(Engine& engine, SDL_Renderer* renderer) {
        Scene* scene = engine.scene();
        if (!dir_ || !scene) return;
        if (engine.sceneLoadCount() != load_) {
            load_ = engine.sceneLoadCount();
            taken_ = false;
        }
        if (taken_ || engine.sceneTime() < after_) return;
        taken_ = true;
        std::filesystem::path file = *dir_ / (scene->name() + ".png");
        if (sdl::SdlScreenCapture::savePng(renderer, file, engine.log()))
            engine.log().info("saved " + file.string());
    }

  private:
    std::optional<std::filesystem::path> dir_;
    double after_ = 1.0;
    // The scene load (Engine::sceneLoadCount) the picture was taken in.
    std::uint64_t load_ = 0;
    bool taken_ = false;
};

// The window's settings from the command line's wishes.
sdl::WindowSettings windowSettings(const RunOptions& o) {
    sdl::WindowSettings settings;
    if (o.screenGiven) {
        settings.width = o.screen.width;
        settings.height = o.screen.height;
    }
    settings.fullscreen = o.fullscreen;
    if (o.softwareRenderer) settings.renderer = sdl::WindowSettings::Renderer::Software;
    settings.appId = identity::appId;
    settings.iconFile = largeIconFile();
    settings.cacheFolder = cacheDir(o.dataDir);
    return settings;
}

// What goes wrong while the window opens is said in one line with what to do about it (SDL's
// drivers that show nothing are not used: the game would run unseen, holding its data folder).
// The exit status of a run without a window.
int sayNoWindow(const MemoryLog& opening) {
    std::string why = opening.lines.empty() ? "cannot open a window" : opening.lines.back().second;
    std::fprintf(stderr,
                 "quorvane: error: %s (no display to open the window on? without one, run with "
                 "--headless)\n",
                 why.c_str());
    return 1;
}

// The services the desktop has of its own: sound, display, links and screen capture. They
// write to the session's trace once it exists.
// A text of the desktop's share sheet in the selected locale, in its script's font.
sdl::DesktopShareSheet::Text sheetText(Engine& engine, std::string_view english) {
    sdl::DesktopShareSheet::Text t{std::string(english)};
    LocalizationSettings& settings = *engine.services().localization;
    const std::string& code = settings.selectedLocale().code;
    if (code.empty()) return t;
    t.text = settings.translate(english);
    if (const ScriptFont* font = scriptFontForLocale(code)) t.fontName = font->fontAsset;
    t.rightToLeft = readsRightToLeft(code);
    return t;
}

struct DesktopServices {
    explicit DesktopServices(Log& log)
        : audio(SdlAudioSink::openLater(log, sounds)), links(log), capture(log), share(log) {}
    FrontEndServices frontEnd() {
        FrontEndServices f;
        f.audio = audio.get();
        f.display = &display;
        f.links = &links;
        f.capture = &capture;
        f.share = &share;
        f.reminderPresenter = &notifier;
        return f;
    }
    void setTrace(Trace* trace) {
        display.setTrace(trace);
        links.setTrace(trace);
        capture.setTrace(trace);
        share.setTrace(trace);
    }

    static inline const GameSoundBank sounds;
    std::unique_ptr<SdlAudioSink> audio;
    sdl::SdlDisplay display;
    sdl::SdlLinks links;
    sdl::SdlScreenCapture capture;
    sdl::DesktopShareSheet share;
    // Reminders that are due show as desktop notifications.
    LibnotifyPresenter notifier;
};

// Where the scene goes in the window: the whole drawable from 4:3 to 21:9, the largest
// rectangle of those shapes with bars around it beyond them (the painter clears them). When the
// drawable changes size (a resize, F11, a window manager's full screen, or none of them
// telling) the engine's screen follows, as an input, so a replay knows.
class ViewFollower {
  public:
    ViewFollower(sdl::Window& window, sdl::EventPump& pump) : window_(window), pump_(pump) {}
    void follow(Engine& engine) {
        Screen d = window_.drawableSize();
        if (d.width == drawable_.width && d.height == drawable_.height) return;
        drawable_ = d;
        sdl::ViewRect view = sdl::landscapeView(d.width, d.height);
        window_.setViewport(view);
        pump_.setView(view);
        if (engine.screen().width != view.w || engine.screen().height != view.h)
            engine.input().resize(view.w, view.h);
    }

  private:
    sdl::Window& window_;
    sdl::EventPump& pump_;
    Screen drawable_{0, 0};
};

// The frame loop: events, steps at the fixed rate as the clock asks, at most one drawn frame
// per batch and no more a second than the game's target frame rate, nothing while the window
// is in the background. Returns how many frames it showed.
int runLoop(Session& session, sdl::Window& window, sdl::FramePainter& painter,
            DesktopServices& desktop, sdl::FrontEndOverlay& overlay, const RunOptions& o,
            bool replay) {
    Engine& engine = session.engine();
    sdl::SdlScreenCapture& capture = desktop.capture;
    sdl::EventPump pump(window, replay ? nullptr : &desktop.share);
    ViewFollower view(window, pump);
    sdl::FrameClock clock(engine.fps());
    sdl::PresentPacer pacer;
    SceneShots shots(o.screenshotDir, o.screenshotAfter);
    int framesShown = 0;
    clock.reset(now());
    Screen shown = engine.screen();
    bool running = true;
    while (running) {
        pump.poll(engine.input(), engine.services().audio, !replay);
        if (pump.quit()) break;
        if (pump.takeExposed()) painter.repaintAll();
        pump.takeResized();
        if (!replay) view.follow(engine);
        // A replayed resize changes the recorded screen the view is scaled from.
        if (replay &&
            (engine.screen().width != shown.width || engine.screen().height != shown.height)) {
            shown = engine.screen();
            window.setLogicalScreen(shown);
        }

        if (!pump.active()) {
            // In the background time stands still: one step tells the game, the frame shows
            // the paused sign, then the loop sleeps in SDL until the window is back.
            engine.input().focus(false);
            engine.setDrawHook(nullptr, nullptr);
            running = session.step();
            auto showPaused = [&] {
                sdl::FramePainter::hook(&painter, engine);
                overlay.draw(desktop.share, engine.services().audio->muted(), engine.screen(),
                             now(), true);
                window.present(painter.changedRects());
            };
            if (running) showPaused();
            while (running && !pump.active() && !pump.quit()) {
                pump.wait(engine.input(), engine.services().audio);
                // Uncovered while in the background: the window's pixels are drawn again.
                if (pump.takeExposed() && !pump.active()) {
                    painter.repaintAll();
                    showPaused();
                }
            }
            if (!running || pump.quit()) break;
            // The frame after the pause is drawn whole, without the sign.
            painter.repaintAll();
            engine.input().focus(true);
            clock.reset(now());
            continue;
        }

        int steps = clock.due(now());
        if (steps == 0) {
            sdl::sleepFor(clock.untilNext(now()));
            continue;
        }
        // The boot scene asks for its rate; steps keep theirs, only the drawing follows it.
        pacer.setRate(desktop.display.targetFrameRate());
        bool show = pacer.due(now());
        // Only the last step of a batch is drawn: the others would be painted over unseen.
        for (int i = 0; i < steps && running; ++i) {
            if (show && i == steps - 1)
                engine.setDrawHook(&sdl::FramePainter::hook, &painter);
            else
                engine.setDrawHook(nullptr, nullptr);
            running = session.step();
        }
        engine.setDrawHook(nullptr, nullptr);
        // A picture asked for in an undrawn step needs the frame drawn after all.
        if (!show && capture.pending()) {
            sdl::FramePainter::hook(&painter, engine);
            show = true;
        }
        if (!show) continue;
        if (capture.pending()) capture.serve(window.renderer());
        shots.afterFrame(engine, window.renderer());
        if (!replay) sdl::followTextField(engine, window);
        // Over the captured frame, never in it.
        overlay.draw(desktop.share, engine.services().audio->muted(), engine.screen(), now());
        window.present(painter.changedRects());
        pacer.presented(now());
        if (framesShown == 0) {
            engine.log().info("window: first frame on screen");
            window.showIcon(engine.log());
        }
        ++framesShown;
        // The sound device opens once the first frame is up, on its own thread; what the
        // game asked to play meanwhile starts when it is there.
        desktop.audio->beginOpening();
        desktop.audio->poll();
    }
    return framesShown;
}

}  // namespace

int runWindow(const RunOptions& options) {
#if defined(__GLIBC__)
    // Every thread on the one heap. The window's other threads (reading the font setup, the
    // catalogs, opening the sound device and rendering the effects, the own leaderboard's
    // verifier) each allocate for a moment, and glibc would give each a heap of its own that
    // stays resident with its slack, 0.4-1 MB in all; the frame loop allocates next to
    // nothing in play, so the threads never wait on each other for it.
    mallopt(M_ARENA_MAX, 1);
#endif
    RunOptions o = options;
    o.seed = windowSeed(o);
    // Before any window or sound device opens, so a second game says one line and stops.
    if (auto status = Session::checkDataFolderFree(o)) return *status;
    sdl::ForwardingLog log;
    sdl::WindowSettings settings = windowSettings(o);
    MemoryLog opening;
    // SDL's video starts while the game has one thread (it may fork); fontconfig then reads its
    // setup on a thread while the window opens and the session starts, unless the faces an
    // earlier start found still hold.
    std::optional<sdl::Window::VideoStart> video = sdl::Window::startVideo(settings, opening);
    if (!video) return sayNoWindow(opening);
    // The faces an earlier start found: the first labels then need no fontconfig at all.
    std::filesystem::path keptFonts;
    if (!settings.cacheFolder.empty()) keptFonts = settings.cacheFolder / "font-answers.txt";
    auto text = std::make_unique<sdl::TextRenderer>(log, std::nullopt, keptFonts);
    std::unique_ptr<sdl::Window> window = sdl::Window::open(settings, std::move(*video), opening);
    if (!window) return sayNoWindow(opening);
    for (const auto& [level, line] : opening.lines) log.write(level, line);
    // The game's screen is the window's drawable. A replay keeps the screen it was recorded
    // on, so its taps land where they landed then; the view is scaled to fit the window.
    bool replay = o.replay.has_value();
    if (!replay) {
        Screen d = window->drawableSize();
        sdl::ViewRect view = sdl::landscapeView(d.width, d.height);
        o.screen = {view.w, view.h};
        o.screenGiven = true;
    }

    auto desktop = std::make_unique<DesktopServices>(log);
    auto created = Session::create(o, desktop->frontEnd(), true);
    if (auto* code = std::get_if<int>(&created)) return *code;
    std::unique_ptr<Session> session = std::move(std::get<std::unique_ptr<Session>>(created));
    Engine& engine = session->engine();
    log.attach(&engine.log());
    desktop->setTrace(&engine.trace());
    desktop->share.setLocalizer(
        [&engine](std::string_view english) { return sheetText(engine, english); });
    engine.log().info(window->description());
    if (replay) window->setLogicalScreen(engine.screen());

    sdl::FramePainterOptions paint = sdl::FramePainterOptions::forRenderer(window->software());
    auto pictures = std::make_unique<GamePictureBook>();
    auto painter = std::make_unique<sdl::FramePainter>(window->renderer(), *text, engine.log(),
                                                       *pictures, paint);

    auto overlay = std::make_unique<sdl::FrontEndOverlay>(window->renderer(), *text);
    overlay->setDamage(&painter->drawnOver());

    double started = now();
    int shown = runLoop(*session, *window, *painter, *desktop, *overlay, o, replay);
    double seconds = now() - started;
    char summary[160];
    std::snprintf(summary, sizeof summary,
                  "showed %d frames in %.2f s for %llu steps (target frame rate %d)", shown,
                  seconds, static_cast<unsigned long long>(engine.frame()),
                  desktop->display.targetFrameRate());
    engine.log().info(summary);

    int status = session->finish();
    overlay.reset();
    desktop->share.releaseTextures();
    painter.reset();
    text.reset();
    log.attach(nullptr);
    desktop->setTrace(nullptr);
    session.reset();
    desktop.reset();
    window.reset();
    sdl::quit();
    return status;
}

}  // namespace qv
