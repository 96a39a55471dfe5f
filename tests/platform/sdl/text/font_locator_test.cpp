/*
 * Checks how asset names such as "NotoSansCJKjp-Bold SDF" become a family, weight and width, and
 * how FontLocator turns them into a font file and face index. Most tests run against the fonts
 * installed on the machine, so the Noto families in the tables must be there, and SDL_ttf opens
 * the chosen face to confirm what the locator claims. Later tests put the locator to rest, or
 * build several locators in a row on one answers file, and use resting() and lookups() to tell a
 * remembered answer from a fresh one. The recording log is shared by the locators of a test, so
 * its line count shows what was reported and how often.
 */
#include "platform/sdl/text/font_locator.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text_test_support.hpp"

namespace qv::sdl {
namespace {

using testing::RecordingLog;

// These follow fontconfig's own scale, not the 100 to 900 of CSS: bold is 200, and the literal 80
// and 180 in the table below are regular and semibold.
constexpr int kBold = 200;
constexpr int kNormalWidth = 100;
constexpr int kExtraCondensed = 63;

struct ParseCase {
    std::string_view asset;
    std::string_view family;
    int weight;
    int width;
};

TEST(FontLocatorNames, AssetNamesBecomeFontconfigRequests) {
    // The rows fix the naming rules: " SDF" is dropped, the part after the hyphen gives weight and
    // width, and joined words are split. So "NotoSansCJKjp-Bold SDF" gives "Noto Sans CJK JP",
    // 200, 100. "Default" has no hyphen and stands for bold Noto Sans, and a name that already has
    // spaces keeps them.
    const ParseCase cases[] = {
        {"Default", "Noto Sans", kBold, kNormalWidth},
        {"NotoNaskhArabic-Bold SDF", "Noto Naskh Arabic", kBold, kNormalWidth},
        {"NotoSansCJKjp-Bold SDF", "Noto Sans CJK JP", kBold, kNormalWidth},
        {"NotoSansCJKkr-Bold", "Noto Sans CJK KR", kBold, kNormalWidth},
        {"NotoSansDevanagari-ExtraCondensedBold SDF", "Noto Sans Devanagari", kBold,
         kExtraCondensed},
        {"NotoSansTamil-ExtraCondensedBold SDF", "Noto Sans Tamil", kBold, kExtraCondensed},
        {"NotoSansThai-Bold SDF", "Noto Sans Thai", kBold, kNormalWidth},
        {"NotoSans-Regular", "Noto Sans", 80, kNormalWidth},
        {"NotoSansHK-SemiBold", "Noto Sans HK", 180, kNormalWidth},
        {"Noto Sans Thai-Bold", "Noto Sans Thai", kBold, kNormalWidth},
    };
    for (const ParseCase& c : cases) {
        // Puts the asset name into a failure message, as the expectations below are the same for
        // each row.
        SCOPED_TRACE(c.asset);
        const FontRequest request = FontLocator::parseAssetName(c.asset);
        EXPECT_EQ(request.family, c.family);
        EXPECT_EQ(request.weight, c.weight);
        EXPECT_EQ(request.width, c.width);
        EXPECT_FALSE(request.italic);
    }
    // No row in the table is italic, so this single name covers the other value of the flag, with
    // the style word joined to the weight.
    EXPECT_TRUE(FontLocator::parseAssetName("NotoSans-BoldItalic").italic);
}

// The game's fonts, each with the face family and style words its file must report.
struct GameFont {
    std::string_view asset;
    std::string_view faceFamily;
    // A part of the style name, not the whole of it. The condensed rows use "ExtraCondensed" here
    // because the test looks for "Bold" separately in any case.
    std::string_view styleWord;
};

constexpr GameFont kGameFonts[] = {
    {"Default", "Noto Sans", "Bold"},
    {"NotoNaskhArabic-Bold SDF", "Noto Naskh Arabic", "Bold"},
    {"NotoSansCJKjp-Bold SDF", "Noto Sans CJK JP", "Bold"},
    {"NotoSansCJKkr-Bold", "Noto Sans CJK KR", "Bold"},
    {"NotoSansDevanagari-ExtraCondensedBold SDF", "Noto Sans Devanagari", "ExtraCondensed"},
    {"NotoSansBengali-Bold SDF", "Noto Sans Bengali", "Bold"},
    {"NotoSansGujarati-Bold SDF", "Noto Sans Gujarati", "Bold"},
    {"NotoSansKannada-Bold SDF", "Noto Sans Kannada", "Bold"},
    {"NotoSansMalayalam-Bold SDF", "Noto Sans Malayalam", "Bold"},
    {"NotoSansGurmukhi-Bold SDF", "Noto Sans Gurmukhi", "Bold"},
    {"NotoSansTamil-ExtraCondensedBold SDF", "Noto Sans Tamil", "ExtraCondensed"},
    {"NotoSansTelugu-Bold SDF", "Noto Sans Telugu", "Bold"},
    {"NotoSansThai-Bold SDF", "Noto Sans Thai", "Bold"},
};

class FontLocatorTest : public ::testing::Test {
  protected:
    // faceNames opens fonts through SDL_ttf, which must be initialised first; the locator itself
    // is built earlier, with the fixture.
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override { TTF_Quit(); }

    // What the font file itself says about the chosen face, so a wrong face index shows.
    static std::pair<std::string, std::string> faceNames(const FontFile& file) {
        // The face index matters for collection files, where one path holds several families. The
        // size of 16 has no effect on the names read.
        TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), 16, file.faceIndex);
        // A face that can't be opened gives two empty strings, so the caller's comparison fails
        // with a readable message instead of crashing the test.
        if (font == nullptr) return {};
        // The names belong to the open font, so they are copied into strings before it is closed.
        std::pair<std::string, std::string> names{TTF_FontFaceFamilyName(font),
                                                  TTF_FontFaceStyleName(font)};
        TTF_CloseFont(font);
        return names;
    }

    // Must stay above the locator: members are built in this order and the locator is given the
    // log when it is built.
    RecordingLog log;
    FontLocator locator{log};
};

TEST_F(FontLocatorTest, FindsEveryGameFontWithoutFallingBack) {
    for (const GameFont& font : kGameFonts) {
        SCOPED_TRACE(font.asset);
        const std::optional<FontFile> file = locator.locate(font.asset);
        // Stops the test here, since the optional is dereferenced on the next lines.
        ASSERT_TRUE(file.has_value());
        EXPECT_TRUE(std::filesystem::exists(file->path)) << file->path;
        const auto [family, style] = faceNames(*file);
        EXPECT_EQ(family, font.faceFamily) << file->path << " face " << file->faceIndex;
        EXPECT_NE(style.find(font.styleWord), std::string::npos) << style;
        // Checked for each font, so a condensed face of regular weight doesn't pass for the
        // Devanagari and Tamil rows.
        EXPECT_NE(style.find("Bold"), std::string::npos) << style;
    }
    // A fallback to the default font would leave a warning here. The streamed text is evaluated
    // only on failure, so front() isn't called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

// The family is checked twice, as the locator reports it and as the opened face reports it. A
// right family paired with the index of another face would pass the first check and fail the
// second.
TEST_F(FontLocatorTest, JapaneseAndKoreanAreDifferentFacesOfTheCjkCollection) {
    const std::optional<FontFile> jp = locator.locate("NotoSansCJKjp-Bold SDF");
    const std::optional<FontFile> kr = locator.locate("NotoSansCJKkr-Bold");
    ASSERT_TRUE(jp && kr);
    EXPECT_NE(*jp, *kr);
    EXPECT_EQ(jp->family, "Noto Sans CJK JP");
    EXPECT_EQ(kr->family, "Noto Sans CJK KR");
    EXPECT_EQ(faceNames(*jp).first, "Noto Sans CJK JP");
    EXPECT_EQ(faceNames(*kr).first, "Noto Sans CJK KR");
}

TEST_F(FontLocatorTest, UnknownNameFallsBackToDefaultWithOneLogLine) {
    // The same unknown name is asked for twice on purpose: both calls must give the default font,
    // but only one line may be logged.
    const std::optional<FontFile> fallback = locator.locate("NotoSansKlingon-Bold SDF");
    const std::optional<FontFile> again = locator.locate("NotoSansKlingon-Bold SDF");
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback, locator.defaultFont());
    EXPECT_EQ(again, fallback);
    // Fatal, because the next two checks index the first line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
    EXPECT_NE(log.lines[0].second.find("NotoSansKlingon-Bold SDF"), std::string::npos);

    // A second unknown name is its own news.
    locator.locate("NotoSerifElvish-Bold");
    EXPECT_EQ(log.lines.size(), 2u);
}

struct CoverCase {
    std::u32string_view text;
    // Only the start of the family is fixed. For the Hangul row "Noto Sans CJK" accepts any
    // language variant of that family.
    std::string_view familyPrefix;
};

TEST_F(FontLocatorTest, CharacterCoverageFindsTheScriptsNotoFont) {
    const CoverCase cases[] = {
        {U"\u0633\u0644\u0627\u0645", "Noto Sans Arabic"},
        {U"\u0915\u094D\u0937", "Noto Sans Devanagari"},
        {U"\u0E40\u0E27\u0E25\u0E32", "Noto Sans Thai"},
        {U"\uCD5C\uACE0", "Noto Sans CJK"},
    };
    for (const CoverCase& c : cases) {
        const std::optional<FontFile> file = locator.locateCovering(c.text, true);
        ASSERT_TRUE(file.has_value());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test: 0 means the prefix is there.
        EXPECT_EQ(file->family.rfind(c.familyPrefix, 0), 0u) << file->family;
        EXPECT_NE(faceNames(*file).second.find("Bold"), std::string::npos) << file->path;
    }
}

// At rest fontconfig is let go; what was found stays found without it, and what is new is
// found as before by reading the setup again.
TEST_F(FontLocatorTest, AfterARestEveryFaceIsFoundAsBefore) {
    // Both answers are looked up before the rest, so that the same questions afterwards can be
    // served from what the locator remembers.
    const std::optional<FontFile> thai = locator.locate("NotoSansThai-Bold SDF");
    const std::optional<FontFile> fallback = locator.defaultFont();
    locator.rest();
    ASSERT_TRUE(locator.resting());
    // Read after rest(), so any lookup made by the two repeated questions would show as a
    // difference.
    const std::uint64_t asked = locator.lookups();
    EXPECT_EQ(locator.locate("NotoSansThai-Bold SDF"), thai);
    EXPECT_EQ(locator.defaultFont(), fallback);
    EXPECT_EQ(locator.lookups(), asked) << "kept answers need no fontconfig";
    EXPECT_TRUE(locator.resting());

    // This name wasn't asked for before the rest, so it can't be remembered. Answering it wakes
    // the locator, which the resting() check below confirms.
    const std::optional<FontFile> kr = locator.locate("NotoSansCJKkr-Bold");
    ASSERT_TRUE(kr.has_value());
    EXPECT_EQ(kr->family, "Noto Sans CJK KR");
    EXPECT_FALSE(locator.resting());
    // Rests again so that the search by characters also has to start from the resting state, not
    // only the search by name.
    locator.rest();
    const std::optional<FontFile> arabic =
        locator.locateCovering(U"\u0633\u0644\u0627\u0645", true);
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(arabic->family.rfind("Noto Sans Arabic", 0), 0u) << arabic->family;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

// The faces found at one start are kept for the next, which draws its first labels without
// reading fontconfig; anything those answers came from that changed, and they are not used.
class KeptFontAnswersTest : public FontLocatorTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because its TTF_Init is needed by the face checks; TearDown
        // undoes things in the opposite order.
        FontLocatorTest::SetUp();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        if (const char* v = std::getenv("XDG_DATA_HOME")) dataHome = v;
        // A user font folder that is not there yet, so a test can make it.
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override {
        // An unset variable and one set to an empty string are different states, so the optional
        // decides between restoring and unsetting. Without this, later tests in the same process
        // would inherit a deleted folder.
        if (dataHome)
            setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dir);
        FontLocatorTest::TearDown();
    }
    // The answers of a first start, which asks for the default and two game fonts.
    void firstStart() {
        // This locator is gone when the function returns, so a later one can know its answers only
        // through the file.
        FontLocator first(log, {}, file);
        defaultFace = first.locate("Default");
        thai = first.locate("NotoSansThai-Bold SDF");
        ASSERT_TRUE(defaultFace && thai);
        first.locate("NotoNaskhArabic-Bold SDF");
    }
    std::string keptText() const {
        std::ifstream in(file);
        // Reads the whole file as it is, line ends included. A file that can't be opened gives an
        // empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A folder of each test's own: ctest runs these tests side by side, and one's tear-down
    // would take away another's kept answers.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qv_kept_fonts-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from dir, so it must be declared after it. SetUp makes dir but not "cache" inside it;
    // that folder is left for the locator to create.
    const std::filesystem::path file = dir / "cache" / "font-answers.txt";
    std::optional<std::string> dataHome;
    std::optional<FontFile> defaultFace, thai;
};

TEST_F(KeptFontAnswersTest, TheNextStartFindsItsFacesWithoutFontconfig) {
    firstStart();
    FontLocator next(log, {}, file);
    // Checked before any question is asked, so the answers file must already have been accepted
    // while the locator was being built.
    EXPECT_TRUE(next.resting()) << "fontconfig was read though every answer was kept";
    EXPECT_EQ(next.locate("Default"), defaultFace);
    EXPECT_EQ(next.defaultFont(), defaultFace);
    EXPECT_EQ(next.locate("NotoSansThai-Bold SDF"), thai);
    // Still zero after three answers, the default font among them.
    EXPECT_EQ(next.lookups(), 0u);
    // A face not kept is found as before, from fontconfig read then.
    const std::optional<FontFile> kr = next.locate("NotoSansCJKkr-Bold");
    ASSERT_TRUE(kr.has_value());
    EXPECT_EQ(kr->family, "Noto Sans CJK KR");
    EXPECT_FALSE(next.resting());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

// A name that falls back to the default is said in the log at every start, as without a kept
// file (a run's trace shows the same lines).
TEST_F(KeptFontAnswersTest, ANameThatFallsBackIsReportedAtEveryStart) {
    for (int start = 1; start <= 2; ++start) {
        FontLocator locator(log, {}, file);
        EXPECT_EQ(locator.locate("NotoSansKlingon-Bold SDF"), locator.defaultFont());
        // The log outlives both locators, so the count is 1 after the first start and 2 after the
        // second, where the answer could come from the file. Asking for defaultFont() as well adds
        // no line.
        EXPECT_EQ(log.lines.size(), std::size_t(start));
    }
}

TEST_F(KeptFontAnswersTest, AnswersThatMayNoLongerHoldAreNotUsed) {
    struct Damage {
        std::string_view what;
        // A plain function pointer, so the lambdas below can't capture anything; the test's folder
        // is passed in for the one that changes the disk instead of the text.
        void (*apply)(std::string& text, const std::filesystem::path& dir);
    };
    const Damage damages[] = {
        {"a configuration file changed",
         [](std::string& t, const std::filesystem::path&) {
             // The searched text is six characters long with its newline and space, so the
             // insertion lands at the start of the value on the first such line.
             const std::size_t at = t.find("\npath ") + 6;
             t.insert(at, "1");
         }},
        {"another environment",
         [](std::string& t, const std::filesystem::path&) {
             // Five characters on is just after the equals sign: a recorded "LANG=en" would become
             // "LANG=xx_en", which no longer matches the running environment.
             const std::size_t at = t.find("LANG=") + 5;
             t.insert(at, "xx_");
         }},
        {"a face file changed",
         [](std::string& t, const std::filesystem::path&) {
             const std::size_t line = t.find("\ndefault ");
             // The match begins at the newline before "default", so the search for the end of that
             // line starts one character later. The digit is added to the last value on the line.
             t.insert(t.find('\n', line + 1), "1");
         }},
        {"a line not understood", [](std::string& t, const std::filesystem::path&) { t += "x\n"; }},
        {"another format", [](std::string& t, const std::filesystem::path&) { t[0] = 'Q'; }},
        {"a user font folder made since",
         [](std::string&, const std::filesystem::path& d) {
             // The text stays as it was. Only the folder under the XDG_DATA_HOME set in SetUp
             // appears, which was absent when the answers were taken.
             std::filesystem::create_directories(d / "data" / "fonts");
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage starts from a folder without the previous answers or the font folder that a
        // case may have made.
        std::filesystem::remove_all(dir);
        firstStart();
        std::string text = keptText();
        d.apply(text, dir);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next locator reads it.
        std::ofstream(file, std::ios::trunc) << text;
        {
            // The block ends this locator's life before the third one is built, which must then
            // find a renewed answers file.
            FontLocator next(log, {}, file);
            EXPECT_FALSE(next.resting());
            EXPECT_EQ(next.locate("Default"), defaultFace);
        }
        // What fontconfig found then is kept again.
        FontLocator after(log, {}, file);
        EXPECT_TRUE(after.resting());
        EXPECT_EQ(after.locate("Default"), defaultFace);
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

// A fontconfig setup with no font folders at all: nothing can be drawn, and that is said once.
TEST(FontLocatorWithoutFonts, ReportsOnceAndFindsNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "qv_text_no_fonts";
    std::filesystem::create_directories(dir);
    const auto config = dir / "fonts.conf";
    // The configuration names a cache folder but no font folder, so fontconfig reads a valid setup
    // that holds no fonts.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                          << "</cachedir></fontconfig>\n";
    RecordingLog log;
    FontLocator locator(log, config);
    EXPECT_FALSE(locator.locate("Default").has_value());
    EXPECT_FALSE(locator.locate("NotoSansThai-Bold SDF").has_value());
    EXPECT_FALSE(locator.locate("NotoSansThai-Bold SDF").has_value());
    EXPECT_FALSE(locator.locateCovering(U"abc", true).has_value());
    // Resting must not clear the memory of having reported the problem: the new name below is
    // looked up after it and still adds no line.
    locator.rest();
    EXPECT_FALSE(locator.locate("NotoSansArabic-Bold SDF").has_value());
    // Five failed questions, by name and by characters, before and after the rest, leave one line
    // in total.
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace qv::sdl
