#include "platform/sdl/window/sdl_window.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sdl/window/png_files.hpp"
#include "platform/sdl/window/renderer_choice.hpp"
#include "platform/sdl/window/surface_blend.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {

namespace {

// Wayland's library finds its display by WAYLAND_DISPLAY, as a path or a name in
// XDG_RUNTIME_DIR; without either it cannot connect, and says so on stderr when asked to.
bool waylandReachable() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (runtime && *runtime) || (display && *display == '/');
}

// Without a display SDL falls back to drivers that show nothing, and the game would run unseen,
// holding its data folder. Those drivers are tried only when SDL_VIDEODRIVER names them.
void leaveOutInvisibleDrivers() {
    if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked && *asked) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !waylandReachable()) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    // An empty list would mean every driver; a name no driver has means none.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

}  // namespace

std::optional<Window::VideoStart> Window::startVideo(const WindowSettings& settings, Log& log) {
    leaveOutInvisibleDrivers();
    // Phones hold the game sideways; a desktop window ignores the hint.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Asked before SDL's video starts, so the question can go to a child process.
    using Kind = WindowSettings::Renderer;
    RendererChoice choice =
        settings.renderer == Kind::Accelerated
            ? RendererChoice{false, "accelerated renderer, as asked"}
            : chooseRenderer(settings.renderer == Kind::Software, settings.cacheFolder);
    if (!settings.appId.empty()) {
        // SDL reads these when it makes the window; a value the user set stays.
        setenv("SDL_VIDEO_X11_WMCLASS", settings.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.appId.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        return std::nullopt;
    }
    return VideoStart{choice.software, choice.reason};
}

std::unique_ptr<Window> Window::open(const WindowSettings& settings, Log& log) {
    std::optional<VideoStart> start = startVideo(settings, log);
    if (!start) return nullptr;
    return open(settings, std::move(*start), log);
}

std::unique_ptr<Window> Window::open(const WindowSettings& settings, VideoStart choice, Log& log) {
    // Owns the video from here: a window that cannot be made still stops it.
    std::unique_ptr<Window> w(new Window());
    // The game is watched, not worked in: no screen saver while it runs.
    SDL_DisableScreenSaver();

    // The software renderer draws into the window's own surface; without this hint SDL
    // would present that surface through GL, which on a software GL costs far more than
    // the drawing.
    if (choice.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (!w->window_) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    w->iconFile_ = settings.iconFile;
    Uint32 rendererFlags = choice.software ? SDL_RENDERER_SOFTWARE
                                           : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rendererFlags);
    if (!w->renderer_ && !choice.software) {
        choice = {true, "software renderer: the accelerated one failed (" +
                            std::string(SDL_GetError()) + ")"};
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->renderer_) {
        log.error(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_, &info);
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer claims vsync but presents at once; only a GPU's present waits.
    w->vsync_ = !w->software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->description_ = choice.reason + (w->vsync_ ? ", vsync" : ", paced by the clock");
    // SDL starts with text input on; it stays off until a text field takes focus.
    SDL_StopTextInput();
    return w;
}

void Window::showIcon(Log& log) {
    if (iconFile_.empty()) return;
    std::string error;
    if (SDL_Surface* icon = loadPng(iconFile_, error)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    } else {
        log.warning("no window icon: " + error);
    }
    iconFile_.clear();
}

Window::~Window() {
    if (textInput_) SDL_StopTextInput();
    if (window_) releaseDirectBlendTargets(window_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Screen Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w > 0 ? w : 1, h > 0 ? h : 1};
}

WindowMetrics Window::metrics() const {
    WindowMetrics m;
    SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
    Screen d = drawableSize();
    m.drawableWidth = d.width;
    m.drawableHeight = d.height;
    return m;
}

// An X server without a window manager takes SDL's word for full screen but never resizes the
// window, so the game would lay out for the whole display and show only its corner. The window
// is moved and sized by hand as well, which such a server does at once and a window manager
// takes as a request on top of its own full screen.
void Window::toggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect display{};
        int index = SDL_GetWindowDisplayIndex(window_);
        if (index >= 0 && SDL_GetDisplayBounds(index, &display) == 0) {
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    if (windowed_.w <= 0 || windowed_.h <= 0) {
        // Started in full screen: come back as the default window, centred.
        windowed_ = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 1280, 720};
    }
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setTextInput(const std::optional<WindowRect>& field) {
    if (!field) {
        if (textInput_) SDL_StopTextInput();
        textInput_ = false;
        return;
    }
    bool moved = field->x != textRect_.x || field->y != textRect_.y || field->w != textRect_.w ||
                 field->h != textRect_.h;
    if (!textInput_ || moved) {
        SDL_Rect r{field->x, field->y, field->w, field->h};
        SDL_SetTextInputRect(&r);
        textRect_ = *field;
    }
    if (!textInput_) SDL_StartTextInput();
    textInput_ = true;
}

void Window::setLogicalScreen(const std::optional<Screen>& screen) {
    if (screen)
        SDL_RenderSetLogicalSize(renderer_, screen->width, screen->height);
    else
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
}

void Window::setViewport(const ViewRect& view) {
    viewport_ = view;
    SDL_Rect r{view.x, view.y, view.w, view.h};
    SDL_RenderSetViewport(renderer_, &r);
}

void Window::present() {
    SDL_RenderPresent(renderer_);
}

void Window::present(std::span<const PixelRect> changed) {
    bool shown = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    if (!software_ || changed.empty() || !shown) {
        present();
        return;
    }
    // What SDL_RenderPresent does for the software renderer, for part of the surface: the
    // queued drawing lands in the surface, then only the boxes go to the screen.
    SDL_RenderFlush(renderer_);
    static_assert(sizeof(PixelRect) == sizeof(SDL_Rect));
    if (SDL_UpdateWindowSurfaceRects(window_, reinterpret_cast<const SDL_Rect*>(changed.data()),
                                     int(changed.size())) != 0)
        present();
}

}  // namespace qv::sdl
