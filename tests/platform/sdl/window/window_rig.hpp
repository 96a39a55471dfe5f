#pragma once
// A real window drawing an engine's scene, for tests that look at the drawn frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "art/game_picture_book.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/frame_painter.hpp"
#include "platform/sdl/window/sdl_window.hpp"
#include "support/engine_fixture.hpp"

namespace qv::sdl::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The drawn frame as 8-bit RGB, rows top down.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const std::uint8_t* p = rgb.data() + (std::size_t(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Distance between two colours in RGB space.
double distance(Rgb a, Rgb b);
Rgb toRgb(Color c);
// How many pixels within `radius` of (x, y) are within `tolerance` of `colour`.
int countNear(const Frame& f, int x, int y, int radius, Rgb colour, double tolerance);
std::size_t distinctColours(const Frame& f);

class WindowRig {
  public:
    // Null when no window can be opened here (the caller skips). With `view` the scene is drawn
    // in that part of the window (a letterboxed view) and the engine's screen is its size.
    static std::unique_ptr<WindowRig> open(WindowSettings::Renderer renderer, int width = 1280,
                                           int height = 720,
                                           std::optional<ViewRect> view = std::nullopt);
    ~WindowRig();

    Engine& engine() { return *fixture_->engine; }
    qv::testing::EngineFixture& fixture() { return *fixture_; }
    Window& window() { return *window_; }
    FramePainter& painter() { return *painter_; }
    TextRenderer& text() { return *text_; }
    Scene& load(SceneBuilder builder);
    // Runs one step that draws, reads the frame back and presents it.
    Frame drawFrame();
    Frame readFrame() const;
    // A world point in frame pixels.
    Vec2 pixelOf(Vec3 world);
    void save(const Frame& frame, const std::filesystem::path& file) const;

  private:
    WindowRig() = default;
    std::unique_ptr<Window> window_;
    std::unique_ptr<qv::testing::EngineFixture> fixture_;
    GamePictureBook pictures_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<FramePainter> painter_;
};

// The whole X screen as `import -window root` (ImageMagick) reads it, what a person's
// screenshot shows; empty when it could not be read. `file` keeps the picture.
Frame grabXScreen(const std::filesystem::path& file);

// Where the tests leave pictures for people to look at.
std::filesystem::path outputDir();

}  // namespace qv::sdl::testing
