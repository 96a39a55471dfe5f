#include "window_rig.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/draw/placement.hpp"

namespace qv::sdl::testing {

double distance(Rgb a, Rgb b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Rounds to the nearest step instead of cutting off, so 0.5 becomes 128 and not 127.
Rgb toRgb(Color c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

// The area is a square of side 2 * radius + 1, so radius 2 looks at up to 25 pixels. Positions
// outside the frame are skipped, which lets the centre sit near an edge.
int countNear(const Frame& f, int cx, int cy, int radius, Rgb colour, double tolerance) {
    int n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (f.contains(x, y) && distance(f.at(x, y), colour) <= tolerance) ++n;
    return n;
}

std::size_t distinctColours(const Frame& f) {
    std::set<int> seen;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            Rgb c = f.at(x, y);
            // Each channel fits in 8 bits, so the packed number is unique to its colour.
            seen.insert((c.r << 16) | (c.g << 8) | c.b);
        }
    return seen.size();
}

std::filesystem::path outputDir() {
    return QV_WINDOW_TEST_OUTPUT;
}

std::unique_ptr<WindowRig> WindowRig::open(WindowSettings::Renderer renderer, int width, int height,
                                           std::optional<ViewRect> view) {
    std::unique_ptr<WindowRig> rig(new WindowRig());
    WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.resizable = true;
    settings.renderer = renderer;
    static MemoryLog windowLog;
    rig->window_ = Window::open(settings, windowLog);
    if (!rig->window_) return nullptr;
    Screen screen = rig->window_->drawableSize();
    if (view) {
        rig->window_->setViewport(*view);
        screen = {view->w, view->h};
    }
    EngineConfig config{screen, 60, 7};
    rig->fixture_ = std::make_unique<qv::testing::EngineFixture>(config);
    rig->text_ = std::make_unique<TextRenderer>(rig->fixture_->log);
    FramePainterOptions options = FramePainterOptions::forRenderer(rig->window_->software());
    rig->painter_ = std::make_unique<FramePainter>(rig->window_->renderer(), *rig->text_,
                                                   rig->fixture_->log, rig->pictures_, options);
    return rig;
}

// Tears down in reverse order of building: the painter was given the renderer, text and log, and
// the text renderer was given the fixture's log. The window goes last because it owns the
// renderer. Resetting an empty pointer does nothing, so a rig whose window failed to open passes
// through here too.
WindowRig::~WindowRig() {
    painter_.reset();
    text_.reset();
    fixture_.reset();
    window_.reset();
}

Scene& WindowRig::load(SceneBuilder builder) {
    return fixture_->open("showcase", builder);
}

Frame WindowRig::drawFrame() {
    engine().setDrawHook(&FramePainter::hook, painter_.get());
    engine().step();
    engine().setDrawHook(nullptr, nullptr);
    // Read before present(), because SDL leaves the back buffer's contents undefined once it has
    // been presented.
    Frame f = readFrame();
    window_->present();
    return f;
}

Frame WindowRig::readFrame() const {
    Frame f;
    SDL_GetRendererOutputSize(window_->renderer(), &f.width, &f.height);
    f.rgb.resize(std::size_t(f.width) * f.height * 3);
    // The row length is exactly width * 3 with no padding, which is the layout Frame::at()
    // indexes.
    SDL_RenderReadPixels(window_->renderer(), nullptr, SDL_PIXELFORMAT_RGB24, f.rgb.data(),
                         f.width * 3);
    return f;
}

Vec2 WindowRig::pixelOf(Vec3 world) {
    return toPixels(engine().scene()->mainCamera(), world);
}

void WindowRig::save(const Frame& f, const std::filesystem::path& file) const {
    // The surface borrows the frame's pixels, so f must stay alive until it is freed, and
    // SDL_FreeSurface leaves the pixels alone. The const_cast is there because SDL takes a
    // non-const pointer.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(f.rgb.data()), f.width,
                                           f.height, 24, f.width * 3, SDL_PIXELFORMAT_RGB24);
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// The whole X screen as `import -window root` reads it; empty when it could not be read.
Frame grabXScreen(const std::filesystem::path& file) {
    Frame f;
    std::string command = "import -window root '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) return f;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return f;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return f;
    f.width = rgb->w;
    f.height = rgb->h;
    f.rgb.resize(std::size_t(f.width) * std::size_t(f.height) * 3);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(f.rgb.data() + std::size_t(y) * std::size_t(f.width) * 3,
                    static_cast<const std::uint8_t*>(rgb->pixels) + std::size_t(y) * rgb->pitch,
                    std::size_t(f.width) * 3);
    SDL_FreeSurface(rgb);
    return f;
}

}  // namespace qv::sdl::testing
