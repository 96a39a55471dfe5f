#include "platform/sdl/text/text_renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text_test_support.hpp"

namespace qv::sdl {
namespace {

using testing::bestInkMatch;
using testing::findInk;
using testing::InkBox;
using testing::inkBox;
using testing::InkMatch;
using testing::RecordingLog;
using testing::sameAlpha;

constexpr std::string_view kArabicFont = "NotoNaskhArabic-Bold SDF";
constexpr std::string_view kDevanagariFont = "NotoSansDevanagari-ExtraCondensedBold SDF";

class TextRendererTest : public ::testing::Test {
  protected:
    Surface draw(std::string_view text, std::string_view font, bool rightToLeft = false,
                 int pixelSize = 40) {
        std::optional<Surface> s = text_.renderToSurface(
            text, {.fontName = font, .pixelSize = pixelSize, .rightToLeft = rightToLeft});
        EXPECT_TRUE(s.has_value()) << text;
        return s.value_or(Surface{});
    }

    RecordingLog log_;
    TextRenderer text_{log_};
};

struct OrderCase {
    std::string_view font;
    std::string_view first, separator, second;  // logical order
    bool rightToLeftLabel;
    bool firstOnRight;
};

// Each word is drawn alone and then found inside the whole line: in Arabic the first word
// read is the one on the right.
TEST_F(TextRendererTest, ArabicReadsFromTheRight) {
    constexpr std::string_view kAlef = "\u0627", kBehs = "\u0628\u0628\u0628\u0628\u0628";
    const OrderCase cases[] = {
        {kArabicFont, kAlef, " ", kBehs, false, true},
        {kArabicFont, kAlef, " ", kBehs, true, true},
        // Alef never joins the letter after it, so both halves keep their forms in one word.
        {kArabicFont, kAlef, "", kBehs, false, true},
        {"Default", kAlef, " ", kBehs, false, true},  // Arabic through a fallback font
        // A number between the words is a run of its own; the words still swap sides.
        {kArabicFont, kAlef, " 12 ", kBehs, false, true},
        // A star the Arabic font lacks splits the run into pieces from two fonts.
        {kArabicFont, kAlef, " \u2605 ", kBehs, false, true},
        {"Default", "i", " ", "www", false, false},
    };
    for (const OrderCase& c : cases) {
        const std::string line =
            std::string(c.first) + std::string(c.separator) + std::string(c.second);
        SCOPED_TRACE(std::string(c.font) + ": " + line);
        const Surface whole = draw(line, c.font, c.rightToLeftLabel);
        const InkMatch first = bestInkMatch(whole, draw(c.first, c.font));
        const InkMatch second = bestInkMatch(whole, draw(c.second, c.font));
        // Close matches: the words are there, only a pixel off here and there.
        EXPECT_LT(first.meanDifference, 20);
        EXPECT_LT(second.meanDifference, 20);
        if (c.firstOnRight) {
            EXPECT_GT(first.x, second.x);
        } else {
            EXPECT_LT(first.x, second.x);
        }
    }
}

struct EmbeddedCase {
    std::string_view line;
    std::string_view part;  // drawn on its own, it must appear unchanged inside the line
    bool rightToLeft;
};

TEST_F(TextRendererTest, NumbersAndLatinInsideArabicKeepTheirReadingOrder) {
    const EmbeddedCase cases[] = {
        {"\u0623\u0641\u0636\u0644 \u0648\u0642\u062A 120 \u062B\u0627\u0646\u064A\u0629", "120",
         false},
        {"\u0623\u0641\u0636\u0644 \u0648\u0642\u062A 120 \u062B\u0627\u0646\u064A\u0629", "120",
         true},
        {"\u0645\u0631\u062D\u0628\u0627 abc 123 \u0633\u0644\u0627\u0645", "abc 123", true},
    };
    for (const EmbeddedCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Surface line = draw(c.line, kArabicFont, c.rightToLeft);
        const Surface part = draw(c.part, kArabicFont);
        const auto at = findInk(line, part);
        ASSERT_TRUE(at.has_value()) << "\"" << c.part << "\" not found in reading order";
        // It sits between the Arabic words, not at either end.
        const InkBox lineBox = inkBox(line);
        EXPECT_GT(at->first, lineBox.left + 20);
        EXPECT_LT(at->first + inkBox(part).width(), lineBox.right - 20);
    }
    // The check itself would notice reversed digits.
    EXPECT_FALSE(findInk(draw("321", kArabicFont), draw("123", kArabicFont)).has_value());
}

TEST_F(TextRendererTest, DevanagariConjunctIsShapedIntoOneGlyph) {
    const int conjunct = draw("\u0915\u094D\u0937", kDevanagariFont).width;
    const int ka = draw("\u0915", kDevanagariFont).width;
    const int ssa = draw("\u0937", kDevanagariFont).width;
    // Unshaped, ka + virama + ssa would be at least ka and ssa side by side.
    EXPECT_LT(conjunct, ka + ssa);
    EXPECT_GT(conjunct, 0);
}

// Text in a script the label's font lacks is drawn with that script's font: distinct letters
// come out distinct instead of as identical missing-glyph boxes.
TEST_F(TextRendererTest, LettersTheLabelFontLacksComeFromAFallbackFont) {
    struct Pair {
        std::string_view font, first, second;
    };
    const Pair pairs[] = {
        {"Default", "\u0633", "\u0644"},                // Arabic
        {"Default", "\u0915", "\u0937"},                // Devanagari
        {"Default", "\u3042", "\uD55C"},                // kana, Hangul
        {"NotoSansThai-Bold SDF", "A", "Z"},            // Latin in a Thai label
        {kArabicFont, "\u0E40\u0E27", "\u0E25\u0E32"},  // Thai in an Arabic label
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.first);
        EXPECT_FALSE(sameAlpha(draw(p.first, p.font), draw(p.second, p.font)));
    }
    // Characters no font has really do come out alike, so the check above means something.
    EXPECT_TRUE(sameAlpha(draw("\uE000", "Default"), draw("\uE001", "Default")));
}

// Pieces from different fonts share one baseline even when one of them reaches far above its
// font's ascent (stacked marks make SDL_ttf grow that piece upwards).
TEST_F(TextRendererTest, PiecesFromDifferentFontsShareTheBaseline) {
    // Thai letters without descenders, then a Latin H (from the fallback font) with four
    // stacked diaereses.
    const Surface s = draw("\u0E21\u0E21 H\u0308\u0308\u0308\u0308", "NotoSansThai-Bold SDF");
    const InkBox all = inkBox(s);
    const int split = all.left + all.width() / 2;
    const InkBox thai = inkBox(s, 0, split);
    const InkBox latin = inkBox(s, split);
    ASSERT_FALSE(thai.empty() || latin.empty());
    EXPECT_NEAR(thai.bottom, latin.bottom, 2);
    EXPECT_GE(latin.top, 0);
}

TEST_F(TextRendererTest, LinesAreStackedAndCentredOnTheWidest) {
    const Surface one = draw("Hi", "Default");
    const Surface two = draw("Hi\nHello there", "Default");
    const Surface wide = draw("Hello there", "Default");
    EXPECT_EQ(two.width, wide.width);
    EXPECT_GE(two.height, one.height + wide.height - 2);
    // The short line's ink is centred over the long one's.
    const InkBox top = inkBox(Surface{
        two.width, one.height, {two.rgba.begin(), two.rgba.begin() + two.width * one.height * 4}});
    EXPECT_NEAR((top.left + top.right) / 2.0, two.width / 2.0, 3.0);
}

TEST_F(TextRendererTest, InkTakesTheLabelColourAndAlpha) {
    // Stacked Thai marks overlap; their ink must not become more opaque than asked for.
    const std::optional<Surface> s =
        text_.renderToSurface("\u0E1B\u0E31\u0E4A\u0E21 Wave", {.fontName = "NotoSansThai-Bold SDF",
                                                                .pixelSize = 40,
                                                                .r = 200,
                                                                .g = 40,
                                                                .b = 10,
                                                                .a = 128});
    ASSERT_TRUE(s.has_value());
    int strongest = 0;
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            const std::uint8_t* p = s->pixel(x, y);
            strongest = std::max<int>(strongest, p[3]);
            if (p[3] < 16) continue;
            EXPECT_NEAR(p[0], 200, 2);
            EXPECT_NEAR(p[1], 40, 2);
            EXPECT_NEAR(p[2], 10, 2);
        }
    }
    EXPECT_GE(strongest, 124);
    EXPECT_LE(strongest, 129);
}

// Broken UTF-8 from a bad translation file (truncated sequences, stray continuation bytes,
// bytes that are never UTF-8) is drawn as best it can be, without crashing.
TEST_F(TextRendererTest, BrokenUtf8IsSurvived) {
    struct Case {
        std::string_view text;
        bool hasLetters;
    };
    const Case cases[] = {{"abc\xE0", true},
                          {"\xF0\x9F", false},
                          {"\xC3", false},
                          {"a\x80\xBFz", true},
                          {"\xFF\xFE", false}};
    for (const Case& c : cases) {
        const std::vector<char> heapCopy(c.text.begin(), c.text.end());  // exact size
        const auto drawn =
            text_.renderToSurface(std::string_view(heapCopy.data(), heapCopy.size()), {});
        if (c.hasLetters) {
            EXPECT_TRUE(drawn.has_value());
        }
    }
}

TEST_F(TextRendererTest, NothingToDrawGivesNothing) {
    EXPECT_FALSE(text_.renderToSurface("", {}).has_value());
    EXPECT_FALSE(text_.renderToSurface("abc", {.pixelSize = 0}).has_value());
    EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
}  // namespace qv::sdl

namespace qv::sdl {
namespace {

// A label whose font lacks some of its letters says so once; digits and punctuation may come
// from the default font, and characters that draw nothing need no glyph.
TEST(TextRendererGlyphs, ReportsLettersTheLabelsFontLacksOnce) {
    struct Case {
        std::string_view text, font;
        bool reported;
    } cases[] = {
        {"\u0E40\u0E25\u0E37\u0E2D\u0E01 0 12!", "NotoSansThai-Bold SDF", false},
        // A Latin name inside Thai comes from the default font; a Japanese word does not.
        {"\u0E40\u0E25\u0E37\u0E2D\u0E01 Quorvane", "NotoSansThai-Bold SDF", false},
        {"\u0E40\u0E25\u0E37\u0E2D\u0E01 \u65E5\u672C", "NotoSansThai-Bold SDF", true},
        {"Ti\u1EBFng Vi\u1EC7t, T\u00FCrk\u00E7e \u011F\u0131\u015F, "
         "\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0451",
         "Default", false},
        {"\u65E5\u672C", "Default", true},
        {"\u0627\u0644\u0623\u0641\u0636\u0644 \u061B 60", "NotoNaskhArabic-Bold SDF", false},
        {"\u0915\u093F\u0930\u0923\u200D", "NotoSansDevanagari-ExtraCondensedBold SDF", false},
    };
    for (const Case& c : cases) {
        testing::RecordingLog log;
        TextRenderer text(log);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(text.renderToSurface(c.text, {.fontName = c.font, .pixelSize = 30}));
        std::size_t reports = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& l) {
            return l.second.find("glyph") != std::string::npos;
        });
        EXPECT_EQ(reports, c.reported ? 1u : 0u) << c.text << " in " << c.font;
    }
}

// A font that comes after the start (a page fetches a whole face when a name needs it) is used
// from then on for the letters no font had: they are drawn, not boxed, and said missing no more.
TEST(TextRendererFontAdded, LettersNoFontHadAreDrawnFromAFontAddedLater) {
    RecordingLog systemLog;
    FontLocator system(systemLog);
    const std::optional<FontFile> latin = system.locate("Default");
    const std::optional<FontFile> japanese = system.locate("NotoSansCJKjp-Bold");
    ASSERT_TRUE(latin && japanese) << "the Noto fonts are installed";

    const auto dir = std::filesystem::temp_directory_path() / "qv_text_font_added";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file(latin->path,
                               dir / "fonts" / std::filesystem::path(latin->path).filename());
    const auto config = dir / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                          << (dir / "fonts").string() << "</dir><cachedir>" << dir.string()
                          << "</cachedir></fontconfig>\n";
    const auto missing = [](const RecordingLog& log) {
        int n = 0;
        for (const auto& [level, text] : log.lines)
            n += text.find("missing glyph") != std::string::npos;
        return n;
    };

    RecordingLog log;
    TextRenderer text(log, config);
    const TextStyle style{.fontName = "Default", .pixelSize = 40};
    const std::optional<Surface> boxed = text.renderToSurface("\u540D\u524D", style);
    ASSERT_TRUE(boxed.has_value());
    EXPECT_EQ(missing(log), 1);
    // Two different letters no font has come out as the same box.
    EXPECT_TRUE(
        sameAlpha(*text.renderToSurface("\u540D", style), *text.renderToSurface("\u524D", style)));

    EXPECT_FALSE(text.addFontFile(dir / "no such font.ttf"));
    ASSERT_TRUE(text.addFontFile(japanese->path));
    EXPECT_FALSE(
        sameAlpha(*text.renderToSurface("\u540D", style), *text.renderToSurface("\u524D", style)));
    const int before = missing(log);
    EXPECT_TRUE(text.renderToSurface("\u540D\u524D", style).has_value());
    EXPECT_EQ(missing(log), before) << "no letter is missing any more";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::sdl
