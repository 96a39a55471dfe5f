/*
 * Checks what TextRenderer keeps between frames: textures by request, and open fonts by use.
 * Labels are drawn through render() and frames are closed with endFrame(), which moves the ageing
 * along, so the tests run frame loops to make unused entries expire. Texture pointers and the
 * counts of cached labels and open fonts show whether something was reused, and an allocation
 * counter shows that reuse costs no memory. The last test runs the renderer with a fontconfig
 * setup that has no fonts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>

#include "platform/sdl/text/font_cache.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "support/allocation_counter.hpp"
#include "text_test_support.hpp"

namespace qv::sdl {
namespace {

using testing::RecordingLog;

// A software renderer on a memory surface: real textures, no window.
class TextCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(canvas_, nullptr);
        // The renderer draws into canvas_ and doesn't own it, so the surface must outlive it;
        // TearDown frees them in that order.
        renderer_ = SDL_CreateSoftwareRenderer(canvas_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        text_.clear();  // textures go before their renderer
        // TearDown runs even when an assertion in SetUp failed, so either pointer may still be
        // null here.
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
    }
    RenderedText draw(std::string_view text, TextStyle style = {}) {
        return text_.render(renderer_, text, style);
    }

    SDL_Surface* canvas_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    RecordingLog log_;
    // Declared after log_, which it is given when it is built.
    TextRenderer text_{log_};
};

TEST_F(TextCacheTest, SameRequestGivesTheSameTexture) {
    const RenderedText first = draw("Best time");
    ASSERT_NE(first.texture, nullptr);
    EXPECT_GT(first.width, 0);
    EXPECT_GT(first.height, 0);
    // The caller's string may be a temporary that differs in address but not in content.
    const std::string copy = "Best time";
    const RenderedText second = draw(copy);
    EXPECT_EQ(second.texture, first.texture);
    EXPECT_EQ(second.width, first.width);
    // One entry after two draws: the key is the text's content, not its address.
    EXPECT_EQ(text_.cachedCount(), 1u);
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(first.texture, nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, first.width);
    EXPECT_EQ(h, first.height);
}

TEST_F(TextCacheTest, AnUnchangedLabelCostsNoAllocation) {
    // Longer than any short-string buffer, so a copied key would have to allocate.
    const std::string labels[] = {
        "Best time: 120 seconds",
        "\u0623\u0641\u0636\u0644 \u0648\u0642\u062A 120 \u062B\u0627\u0646\u064A\u0629",
        "\u0938\u092C\u0938\u0947 \u0905\u091A\u094D\u091B\u093E \u0938\u092E\u092F"};
    const TextStyle style{.fontName = "Default", .pixelSize = 36};
    // Warm-up outside the measured part: the first draw makes the textures and may allocate as
    // much as it needs.
    for (const std::string& label : labels) ASSERT_NE(draw(label, style).texture, nullptr);
    text_.endFrame();

    // Taken after a full frame, endFrame() included, so the 200 frames below (600 draws) measure
    // only the steady state.
    const long before = qv::allocationCount();
    for (int frame = 0; frame < 200; ++frame) {
        for (const std::string& label : labels) draw(label, style);
        text_.endFrame();
    }
    EXPECT_EQ(qv::allocationCount() - before, 0);
}

TEST_F(TextCacheTest, AnyChangeInTheRequestGivesANewTexture) {
    const TextStyle base{};
    const RenderedText original = draw("Best time", base);
    TextStyle bigger = base;
    bigger.pixelSize = 48;
    TextStyle red = base;
    // Only green and blue change, so a key that left out part of the colour would give back the
    // original texture.
    red.g = red.b = 0;
    TextStyle rtl = base;
    rtl.rightToLeft = true;
    TextStyle thai = base;
    thai.fontName = "NotoSansThai-Bold SDF";
    const RenderedText changed[] = {draw("Best time!", base), draw("Best time", bigger),
                                    draw("Best time", red), draw("Best time", rtl),
                                    draw("Best time", thai)};
    for (const RenderedText& c : changed) {
        EXPECT_NE(c.texture, nullptr);
        EXPECT_NE(c.texture, original.texture);
    }
    // The original and five variants. The loop compares variants only with the original; this
    // count shows that they are also separate from one another.
    EXPECT_EQ(text_.cachedCount(), 6u);
    EXPECT_EQ(draw("Best time", base).texture, original.texture);
}

TEST_F(TextCacheTest, LabelsNotDrawnForAWhileAreEvicted) {
    const RenderedText kept = draw("kept");
    draw("dropped");
    // Runs kEvictAfterFrames + 2 times, enough to pass the limit for "dropped", which was last
    // drawn before the first endFrame(). "kept" is drawn before each endFrame() and so never grows
    // old.
    for (std::uint64_t frame = 0; frame <= TextRenderer::kEvictAfterFrames + 1; ++frame) {
        EXPECT_EQ(draw("kept").texture, kept.texture);
        text_.endFrame();
    }
    EXPECT_EQ(text_.cachedCount(), 1u);
    EXPECT_EQ(draw("kept").texture, kept.texture);
    EXPECT_NE(draw("dropped").texture, nullptr);  // drawn again on demand
    // The evicted label is a new entry beside "kept". Its texture isn't compared with the old one,
    // whose address could be used again.
    EXPECT_EQ(text_.cachedCount(), 2u);
}

// A font no label used for a while is closed; a label that needs it again opens it again and
// comes out pixel for pixel as before. A font in use stays open.
TEST_F(TextCacheTest, FontsUnusedForAWhileCloseAndOpenAgainTheSame) {
    TextStyle big;
    big.pixelSize = 48;
    TextStyle small;
    small.pixelSize = 20;
    // The pixels are held by this surface, so they can still be compared after the font behind
    // them has closed.
    const std::optional<Surface> before = text_.renderToSurface("Best 42", big);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(text_.renderToSurface("12", small).has_value());
    // Both styles name the same font, so the count of two shows that each pixel size is opened
    // separately.
    ASSERT_EQ(text_.openFonts(), 2u);
    // The small size is drawn in each frame and the big one in none, so only the big one reaches
    // the limit.
    for (std::uint64_t frame = 0; frame < FontCache::kCloseAfterFrames + 61; ++frame) {
        text_.renderToSurface(std::to_string(frame % 60), small);  // the clock, every frame
        text_.endFrame();
    }
    EXPECT_EQ(text_.openFonts(), 1u) << "the big font was not closed, or the small one was";
    const std::optional<Surface> after = text_.renderToSurface("Best 42", big);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->width, before->width);
    EXPECT_EQ(after->height, before->height);
    // Compared inside EXPECT_TRUE so that a failure doesn't print pixel values.
    EXPECT_TRUE(after->rgba == before->rgba);
    EXPECT_EQ(text_.openFonts(), 2u);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(TextCacheTest, WithoutFontsNothingIsDrawnAndNothingBreaks) {
    // A different folder name from the one in the locator's test without fonts, so the two can run
    // side by side.
    const auto dir = std::filesystem::temp_directory_path() / "qv_text_no_fonts_cache";
    std::filesystem::create_directories(dir);
    const auto config = dir / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                          << "</cachedir></fontconfig>\n";
    RecordingLog log;
    TextRenderer bare(log, config);
    for (int frame = 0; frame < 3; ++frame) {
        // The fixture's renderer is valid, so a null texture can only come from the missing fonts.
        EXPECT_EQ(bare.render(renderer_, "Best time", {}).texture, nullptr);
        EXPECT_FALSE(bare.renderToSurface("Best time", {}).has_value());
        bare.endFrame();
    }
    // Three frames with two failed requests each, six in all, leave a single line.
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace qv::sdl
