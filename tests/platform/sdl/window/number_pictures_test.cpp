// The game's clock is blended from pictures of its characters, made over its first frames,
// instead of a label picture of each new text. For clock texts of one to four digits (every digit
// in every place, and below zero), in windows where the clock is squeezed (16:9, 21:9) and where it
// is drawn as it is (5:3), the frame has exactly the pixels the clock's own label picture gives,
// and the box the scene dump reports for it is the same.
#include "platform/sdl/window/number_pictures.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scene.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/label_pictures.hpp"
#include "scenes/game_scene.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

// Draws the frame twice at one moment with the clock showing `text`: from its characters'
// pictures, then as a label picture of its own.
struct ClockTwice {
    WindowRig* rig;
    TextLabel* clock;
    std::string text;
    Frame fromCharacters, whole;
    std::size_t numbersFromCharacters = 0, numbersWhole = 0;
    TextLabel::DrawnBox boxFromCharacters, boxWhole;

    static void draw(void* self, Engine& engine) {
        auto* c = static_cast<ClockTwice*>(self);
        FramePainter& painter = c->rig->painter();
        c->clock->text = c->text;
        painter.setNumbersFromCharacters(true);
        painter.repaintAll();
        painter.draw(engine);
        c->fromCharacters = c->rig->readFrame();
        c->numbersFromCharacters = painter.numbersFromCharacters();
        c->boxFromCharacters = c->clock->drawnBox;
        painter.setNumbersFromCharacters(false);
        painter.repaintAll();
        painter.draw(engine);
        c->whole = c->rig->readFrame();
        c->numbersWhole = painter.numbersFromCharacters();
        c->boxWhole = c->clock->drawnBox;
    }
};

std::size_t differingBytes(const Frame& a, const Frame& b) {
    if (a.rgb.size() != b.rgb.size()) return std::max(a.rgb.size(), b.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) differing += a.rgb[i] != b.rgb[i];
    return differing;
}

TEST(SoftwareShortcuts, ClockFromItsCharactersMatchesItsWholeLabel) {
    const char* texts[] = {"0",   "7",   "10",   "42",   "59",   "60", "118",
                           "365", "999", "1000", "2468", "9753", "-3", "-120"};
    struct Size {
        int width, height;
    } sizes[] = {{1280, 720}, {1680, 720}, {1200, 720}, {1920, 1080}};
    for (Size size : sizes) {
        auto rig = WindowRig::open(WindowSettings::Renderer::Software, size.width, size.height);
        if (!rig) GTEST_SKIP() << "no display to open a window on";
        Scene& scene = rig->fixture().open("game", buildGameScene);
        rig->fixture().steps(2);
        GameObject* clock = scene.findWithTag("GameTime");
        ASSERT_TRUE(clock && clock->text());
        // The clock's pictures are made over its first frames; it is drawn whole until then.
        for (int frame = 0; frame < 60 && rig->painter().numbersFromCharacters() == 0; ++frame)
            rig->drawFrame();
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " showing \"" + text + "\"");
            ClockTwice twice{rig.get(), clock->text(), text, {}, {}, 0, 0, {}, {}};
            rig->engine().setDrawHook(&ClockTwice::draw, &twice);
            rig->engine().step();
            rig->engine().setDrawHook(nullptr, nullptr);
            ASSERT_EQ(twice.numbersFromCharacters, 1u) << "the clock came from its characters";
            ASSERT_EQ(twice.numbersWhole, 0u);
            std::size_t differing = differingBytes(twice.fromCharacters, twice.whole);
            if (differing) {
                std::string name = "clock_" + std::to_string(size.width) + "_" + text;
                rig->save(twice.fromCharacters, outputDir() / (name + "_characters.png"));
                rig->save(twice.whole, outputDir() / (name + "_whole.png"));
            }
            EXPECT_EQ(differing, 0u) << "see clock_*.png in " << outputDir();
            const TextLabel::DrawnBox &a = twice.boxFromCharacters, &b = twice.boxWhole;
            EXPECT_TRUE(a.drawn && b.drawn);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
            EXPECT_EQ(a.bottom, b.bottom);
            EXPECT_EQ(a.top, b.top);
        }
    }
}

// An opaque surface to blend labels onto.
SDL_Surface* backdrop(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xff203040);
    return s;
}

bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch,
                        std::size_t(a->w) * 4) != 0)
            return false;
    return true;
}

// The clock's font at its sizes (56 pixels in a 720-pixel high window, 84 in a 1080-pixel one)
// is drawn from its characters. Where a font's advances are not whole pixels (a digit lands a
// pixel off further along a number) or its ink leans into the next digit (italics), the
// pictures must be refused; whatever is not refused must give each number exactly its whole
// label: its size, its ink's box and its pixels, squeezed as the clock is.
TEST(NumberPictures, NumbersPutTogetherAreTheirWholeLabelsOrRefused) {
    MemoryLog log;
    TextRenderer text(log);
    SDL_Surface* canvas = backdrop(16, 16);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
    ASSERT_TRUE(renderer);
    struct Case {
        const char* font;
        int pixelSize;
        bool clockSize;
    } cases[] = {{"Default", 56, true},
                 {"Default", 84, true},
                 {"Default", 20, false},
                 {"NotoSans-Italic", 56, false},
                 {"NotoSerif-BoldItalic", 84, false},
                 {"LiberationSerif-Italic", 56, false}};
    const char* numbers[] = {"0",     "8",        "17", "404",   "1969",
                             "70312", "31415926", "-6", "-2581", "-1234567"};
    constexpr float squeeze = 0.9f;
    NumberPictures pictures(renderer, text);
    std::vector<std::uint32_t> pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(c.pixelSize));
        TextStyle style;
        style.fontName = c.font;
        style.pixelSize = c.pixelSize;
        // Made a few steps each time they are asked for, as each frame the clock shows.
        const NumberPictures::Set* set = nullptr;
        for (int frame = 0; frame < 100 && !set; ++frame) set = pictures.find(style, squeeze);
        if (c.clockSize) {
            EXPECT_TRUE(set) << "the clock's own font and size";
        }
        if (!set) continue;
        for (const char* number : numbers) {
            SCOPED_TRACE(number);
            RenderedText whole = text.render(renderer, number, style);
            ASSERT_TRUE(whole.texture);
            RenderedText put;
            ASSERT_TRUE(set->measure(number, put));
            EXPECT_EQ(put.width, whole.width);
            EXPECT_EQ(put.height, whole.height);
            EXPECT_EQ(put.inkLeft, whole.inkLeft);
            EXPECT_EQ(put.inkTop, whole.inkTop);
            EXPECT_EQ(put.inkRight, whole.inkRight);
            EXPECT_EQ(put.inkBottom, whole.inkBottom);
            const int height = int(float(whole.height) * squeeze);
            ASSERT_TRUE(copyAsDrawn(renderer, whole.texture, whole.width, height, 255, pixels));
            SDL_Surface* a = backdrop(whole.width + 4, height + 4);
            SDL_Surface* b = backdrop(whole.width + 4, height + 4);
            BlendPicture(pixels.data(), whole.width, whole.width, height).blendOnto(*a, 2, 2, true);
            set->blendOnto(number, *b, 2, 2);
            EXPECT_TRUE(samePixels(a, b));
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
    }
    text.clear();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
}

}  // namespace
}  // namespace qv::sdl::testing
