#include "platform/sdl/text/font_locator.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "text_test_support.hpp"

namespace qv::sdl {
namespace {

using testing::RecordingLog;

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
        SCOPED_TRACE(c.asset);
        const FontRequest request = FontLocator::parseAssetName(c.asset);
        EXPECT_EQ(request.family, c.family);
        EXPECT_EQ(request.weight, c.weight);
        EXPECT_EQ(request.width, c.width);
        EXPECT_FALSE(request.italic);
    }
    EXPECT_TRUE(FontLocator::parseAssetName("NotoSans-BoldItalic").italic);
}

// The game's fonts, each with the face family and style words its file must report.
struct GameFont {
    std::string_view asset;
    std::string_view faceFamily;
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
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override { TTF_Quit(); }

    // What the font file itself says about the chosen face, so a wrong face index shows.
    static std::pair<std::string, std::string> faceNames(const FontFile& file) {
        TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), 16, file.faceIndex);
        if (font == nullptr) return {};
        std::pair<std::string, std::string> names{TTF_FontFaceFamilyName(font),
                                                  TTF_FontFaceStyleName(font)};
        TTF_CloseFont(font);
        return names;
    }

    RecordingLog log;
    FontLocator locator{log};
};

TEST_F(FontLocatorTest, FindsEveryGameFontWithoutFallingBack) {
    for (const GameFont& font : kGameFonts) {
        SCOPED_TRACE(font.asset);
        const std::optional<FontFile> file = locator.locate(font.asset);
        ASSERT_TRUE(file.has_value());
        EXPECT_TRUE(std::filesystem::exists(file->path)) << file->path;
        const auto [family, style] = faceNames(*file);
        EXPECT_EQ(family, font.faceFamily) << file->path << " face " << file->faceIndex;
        EXPECT_NE(style.find(font.styleWord), std::string::npos) << style;
        EXPECT_NE(style.find("Bold"), std::string::npos) << style;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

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
    const std::optional<FontFile> fallback = locator.locate("NotoSansKlingon-Bold SDF");
    const std::optional<FontFile> again = locator.locate("NotoSansKlingon-Bold SDF");
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback, locator.defaultFont());
    EXPECT_EQ(again, fallback);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
    EXPECT_NE(log.lines[0].second.find("NotoSansKlingon-Bold SDF"), std::string::npos);

    // A second unknown name is its own news.
    locator.locate("NotoSerifElvish-Bold");
    EXPECT_EQ(log.lines.size(), 2u);
}

struct CoverCase {
    std::u32string_view text;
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
        EXPECT_EQ(file->family.rfind(c.familyPrefix, 0), 0u) << file->family;
        EXPECT_NE(faceNames(*file).second.find("Bold"), std::string::npos) << file->path;
    }
}

// At rest fontconfig is let go; what was found stays found without it, and what is new is
// found as before by reading the setup again.
TEST_F(FontLocatorTest, AfterARestEveryFaceIsFoundAsBefore) {
    const std::optional<FontFile> thai = locator.locate("NotoSansThai-Bold SDF");
    const std::optional<FontFile> fallback = locator.defaultFont();
    locator.rest();
    ASSERT_TRUE(locator.resting());
    const std::uint64_t asked = locator.lookups();
    EXPECT_EQ(locator.locate("NotoSansThai-Bold SDF"), thai);
    EXPECT_EQ(locator.defaultFont(), fallback);
    EXPECT_EQ(locator.lookups(), asked) << "kept answers need no fontconfig";
    EXPECT_TRUE(locator.resting());

    const std::optional<FontFile> kr = locator.locate("NotoSansCJKkr-Bold");
    ASSERT_TRUE(kr.has_value());
    EXPECT_EQ(kr->family, "Noto Sans CJK KR");
    EXPECT_FALSE(locator.resting());
    locator.rest();
    const std::optional<FontFile> arabic =
        locator.locateCovering(U"\u0633\u0644\u0627\u0645", true);
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(arabic->family.rfind("Noto Sans Arabic", 0), 0u) << arabic->family;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

// A fontconfig setup with no font folders at all: nothing can be drawn, and that is said once.
TEST(FontLocatorWithoutFonts, ReportsOnceAndFindsNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "qv_text_no_fonts";
    std::filesystem::create_directories(dir);
    const auto config = dir / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                          << "</cachedir></fontconfig>\n";
    RecordingLog log;
    FontLocator locator(log, config);
    EXPECT_FALSE(locator.locate("Default").has_value());
    EXPECT_FALSE(locator.locate("NotoSansThai-Bold SDF").has_value());
    EXPECT_FALSE(locator.locate("NotoSansThai-Bold SDF").has_value());
    EXPECT_FALSE(locator.locateCovering(U"abc", true).has_value());
    locator.rest();
    EXPECT_FALSE(locator.locate("NotoSansArabic-Bold SDF").has_value());
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace qv::sdl
