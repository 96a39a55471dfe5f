#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/camera.hpp"
#include "platform/draw/vertex_canvas.hpp"
#include "platform/sdl/window/input_mapping.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace qv {
class Log;
}

namespace qv::sdl {

struct WindowSettings {
    int width = 1280, height = 720;  // window points
    bool fullscreen = false;         // desktop fullscreen
    bool resizable = true;
    // Automatic picks by the machine's GL; Software is --software-renderer; Accelerated
    // insists on the GPU path (tests of how pictures look there).
    enum class Renderer { Automatic, Software, Accelerated };
    Renderer renderer = Renderer::Automatic;
    bool hidden = false;  // tests and benchmarks may draw without showing it
    // The id of the game's desktop entry. Desktops match a window to its menu entry, and so to
    // its icon, by the X11 window class or the Wayland app id: both are set to this. Empty:
    // SDL's default, the binary's name.
    std::string appId;
    // The picture for the title bar and the task switcher (see Window::showIcon); empty: none.
    std::filesystem::path iconFile;
    // Where the answer of the look at the machine's GL is kept between runs; empty: asked
    // every time.
    std::filesystem::path cacheFolder;
};

// The game's desktop window and its renderer. Owns SDL's video for its lifetime.
class Window {
  public:
    // What SDL's video was started with: the renderer the window is to use.
    struct VideoStart {
        bool software = false;
        std::string reason;
    };
    // Starts SDL's video: false (and one log line) when no display can be opened. Call it
    // before the program starts a thread of its own. On an X display with no session bus named,
    // libdbus (which SDL's video start opens) forks to start one, and the child of a threaded
    // program can hang on a lock that another thread held at the fork, its parent waiting on it
    // for good.
    static std::optional<VideoStart> startVideo(const WindowSettings& settings, Log& log);
    // The window on a started video. Null (and one log line) when it cannot be made.
    static std::unique_ptr<Window> open(const WindowSettings& settings, VideoStart start, Log& log);
    // Both of the above.
    static std::unique_ptr<Window> open(const WindowSettings& settings, Log& log);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool software() const { return software_; }
    bool vsync() const { return vsync_; }
    // "software renderer: ..." or "accelerated renderer on ...", said once at info.
    const std::string& description() const { return description_; }

    // The drawable in pixels: what the engine's screen follows.
    Screen drawableSize() const;
    WindowMetrics metrics() const;
    // Switches between a window and desktop fullscreen (F11).
    void toggleFullscreen();
    bool fullscreen() const;
    // Text input runs only while a field has focus, so typing elsewhere never opens an input
    // method; `field` is the field's box in window points.
    void setTextInput(const std::optional<WindowRect>& field);
    // Draws at a fixed screen size scaled to fit the window, or (none) at the drawable's.
    void setLogicalScreen(const std::optional<Screen>& screen);
    // Draws the scene into this part of the drawable (the rest are bars).
    void setViewport(const ViewRect& view);
    // The part set last; none while the scene fills the drawable as it did at the start.
    const std::optional<ViewRect>& viewport() const { return viewport_; }
    void present();
    // Reads the settings' icon and gives it to the window, once. Not needed for the first
    // frame: the window shows it right after (decoding and sending it costs a millisecond and
    // a half of the start).
    void showIcon(Log& log);
    // Presents only these boxes of the output where the renderer allows it (the software one
    // draws into the window's surface, which keeps the rest); empty: all of it.
    void present(std::span<const PixelRect> changed);

  private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    bool vsync_ = false;
    bool textInput_ = false;
    WindowRect textRect_;
    std::optional<ViewRect> viewport_;
    WindowRect windowed_{0, 0, 0, 0};  // where the window was before full screen
    std::string description_;
    std::filesystem::path iconFile_;
};

}  // namespace qv::sdl
