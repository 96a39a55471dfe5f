// Cutting a label's text to a width with an ellipsis: where a cut may fall, and the cut as the
// text renderer makes it with real fonts, left to right and right to left.
#include "platform/sdl/text/ellipsis_cut.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/text/text_renderer.hpp"
#include "text_test_support.hpp"

namespace qv::sdl {
namespace {

using testing::bestInkMatch;
using testing::inkBox;
using testing::RecordingLog;

struct CutCase {
    const char* what;
    std::string text;
    std::vector<std::size_t> points;
};

TEST(EllipsisCut, CutsFallBetweenWholeCharactersOnly) {
    const CutCase cases[] = {
        {"letters", "Ann", {1, 2}},
        {"two-byte letters", "\xC3\x89mi", {2, 3}},  // Émi
        {"a combining accent stays on its letter", "e\xCC\x81x", {3}},
        // Ka, virama, ssa: one conjunct, never cut.
        {"a Devanagari conjunct", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", {}},
        // Ko kai with a tone mark, then ko kai.
        {"a Thai tone mark", "\xE0\xB8\x81\xE0\xB9\x88\xE0\xB8\x81", {6}},
        {"a zero-width joiner joins both sides",
         "a\xE2\x80\x8D"
         "b",
         {}},
        {"an emoji's variation selector",
         "\xE2\x98\xBA\xEF\xB8\x8F"
         "a",
         {6}},
        {"a broken sequence counts byte by byte", "a\xC3z", {1, 2}},
        {"nothing", "", {}},
    };
    std::vector<std::size_t> points;
    for (const CutCase& c : cases) {
        cutPoints(c.text, points);
        EXPECT_EQ(points, c.points) << c.what;
    }
}

// Every character one pixel wide, the ellipsis too.
int characters(std::string_view text) {
    int n = 0;
    for (unsigned char b : text) n += (b & 0xC0) != 0x80;
    return n;
}

TEST(EllipsisCut, KeepsTheLongestStartThatFitsWithTheEllipsis) {
    struct Case {
        std::string text;
        int width;
        std::string cut;
    };
    const Case cases[] = {
        {"Annabel", 5, "Anna\u2026"},
        // The spaces before the cut go: "Ann …" would waste a place.
        {"Ann Lee", 5, "Ann\u2026"},
        {"Ann Lee", 6, "Ann L\u2026"},
        {"Ann", 1, "\u2026"},
        {"Ann", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutWithEllipsis(c.text, c.width, characters), c.cut) << c.text << " " << c.width;
}

class EllipsisFit : public ::testing::Test {
  protected:
    static constexpr int kPixels = 40;
    TextStyle style(std::string_view font = "Default") const {
        return {.fontName = font, .pixelSize = kPixels};
    }
    int width(std::string_view text, std::string_view font = "Default") {
        std::optional<Surface> s = text_.renderToSurface(text, style(font));
        return s ? s->width : 0;
    }

    RecordingLog log_;
    TextRenderer text_{log_};
};

TEST_F(EllipsisFit, ATextThatFitsIsDrawnWholeAndALongerOneAsWideAsFitsWithTheEllipsis) {
    EXPECT_EQ(text_.fitWithEllipsis("Ann", style(), 400), "Ann");
    const std::string wide(25, 'W');
    const std::string cut(text_.fitWithEllipsis(wide, style(), 400));
    ASSERT_GT(cut.size(), kEllipsis.size());
    EXPECT_EQ(cut.substr(cut.size() - kEllipsis.size()), kEllipsis);
    const std::string kept = cut.substr(0, cut.size() - kEllipsis.size());
    EXPECT_EQ(kept, std::string(kept.size(), 'W'));
    EXPECT_LE(width(cut), 400);
    // One letter more would not have fitted.
    EXPECT_GT(width(kept + "W" + std::string(kEllipsis)), 400);
    // Asked again, the same text comes from what is kept.
    EXPECT_EQ(text_.fitWithEllipsis(wide, style(), 400).data(),
              text_.fitWithEllipsis(wide, style(), 400).data());
}

// An Arabic name reads from the right: its cut end, and the ellipsis, are on the left. The
// name is drawn through the label font's fallback for Arabic, as a Latin row label draws it.
TEST_F(EllipsisFit, ARightToLeftNameEndsInTheEllipsisOnItsLeft) {
    const std::string name =
        "\u0635\u0644\u0627\u062D \u0627\u0644\u062F\u064A\u0646 \u0634\u0645\u0633 "
        "\u0627\u0644\u0636\u062D\u0649 \u0635\u0628\u062D\u064A";
    for (std::string_view font :
         {std::string_view("Default"), std::string_view("NotoNaskhArabic-Bold SDF")}) {
        SCOPED_TRACE(font);
        const int limit = width(name, font) / 2;
        const std::string cut(text_.fitWithEllipsis(name, style(font), limit));
        ASSERT_GT(cut.size(), kEllipsis.size());
        EXPECT_EQ(cut.substr(cut.size() - kEllipsis.size()), kEllipsis);
        EXPECT_EQ(
            name.compare(0, cut.size() - kEllipsis.size(), cut, 0, cut.size() - kEllipsis.size()),
            0)
            << "the start of the name is kept";
        std::optional<Surface> drawn = text_.renderToSurface(cut, style(font));
        std::optional<Surface> dots = text_.renderToSurface(kEllipsis, style(font));
        ASSERT_TRUE(drawn && dots);
        EXPECT_LE(drawn->width, limit);
        const testing::InkMatch at = bestInkMatch(*drawn, *dots);
        EXPECT_LT(at.meanDifference, 20);
        EXPECT_LT(at.x, drawn->width / 4) << "the ellipsis is on the left";
    }
    // Latin keeps it on the right.
    const std::string cut(text_.fitWithEllipsis(std::string(25, 'W'), style(), 400));
    std::optional<Surface> drawn = text_.renderToSurface(cut, style());
    std::optional<Surface> dots = text_.renderToSurface(kEllipsis, style());
    ASSERT_TRUE(drawn && dots);
    EXPECT_GT(bestInkMatch(*drawn, *dots).x, drawn->width * 3 / 4);
}

// Each cut tried is measured, not drawn: the log says nothing about letters from a fallback
// font for them (the cut that is drawn says it once, as any label does).
TEST_F(EllipsisFit, TheCutsTriedOnTheWayAreNotReported) {
    const std::string name = "\u0635\u0644\u0627\u062D \u0627\u0644\u062F\u064A\u0646";
    const int limit = width(name) / 2;
    log_.lines.clear();
    EXPECT_NE(text_.fitWithEllipsis(name, style(), limit), name);
    EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
}  // namespace qv::sdl
