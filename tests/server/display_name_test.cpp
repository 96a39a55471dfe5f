#include "ranking/display_name.hpp"

#include <gtest/gtest.h>

namespace qv::ranking {
namespace {

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kAcute = "\xcc\x81";               // U+0301, a combining accent
const std::string kKa = "\xe0\xa4\x95";              // Devanagari KA
const std::string kVirama = "\xe0\xa5\x8d";          // Devanagari sign virama
const std::string kSsa = "\xe0\xa4\xb7";             // Devanagari SSA
const std::string kKssa = kKa + kVirama + kSsa;      // "kṣa": one cluster of three code points
const std::string kZeroWidthSpace = "\xe2\x80\x8b";  // U+200B
const std::string kZeroWidthJoiner = "\xe2\x80\x8d";
const std::string kFlag = "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5";  // two regional indicators

TEST(DisplayName, LimitsOnLengthEncodingAndCharactersThatHideOrTurnText) {
    struct Case {
        std::string name;
        bool good;
    } cases[] = {
        {"", true},
        {"Ann", true},
        {std::string(25, 'a'), true},
        {std::string(26, 'a'), false},
        {times(25, "\xc3\xa9"), true},  // é, two bytes, one character
        {times(26, "\xc3\xa9"), false},
        // Counted as the reader sees them: "e" with 24 accents is one character...
        {std::string("e") + times(24, kAcute), true},
        {times(25, std::string("e") + kAcute), true},
        {times(26, std::string("e") + kAcute), false},
        // ...and so is an Indic conjunct or a flag.
        {times(25, kKssa), true},
        {times(26, kKssa), false},
        {times(25, kFlag), true},
        {"\xf0\x9f\x98\x80 smile", true},
        // A joiner inside a word is how some scripts are written.
        {std::string("\xd9\x85") + kZeroWidthJoiner + std::string("\xd9\x85"), true},
        {"tab\there", false},
        {std::string("nul\0in", 6), false},
        {"del\x7f", false},
        {"c1\xc2\x85", false},  // NEL, a control character of the C1 set
        {"evil\xe2\x80\xae"
         "321",
         false},                                     // U+202E right-to-left override
        {"\xe2\x81\xa6isolate\xe2\x81\xa9", false},  // U+2066 .. U+2069
        {"mark\xe2\x80\x8f", false},                 // U+200F right-to-left mark
        {"\xef\xbb\xbf"
         "Ann",
         false},                   // a byte order mark
        {kZeroWidthSpace, false},  // shows nothing
        {kZeroWidthSpace + kZeroWidthJoiner + std::string(" "), false},
        {"0123456789ABCDEF", false},  // shaped like a player id
        {"0123456789abcdef", false},
        {"0123456789ABCDEG", true},
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong "/"
        {"\xed\xa0\x80", false},      // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xff", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!displayNameProblem(c.name).has_value(), c.good) << c.name;
}

TEST(DisplayName, ATypedNameIsKeptInNormalFormCWithoutSurroundingSpace) {
    struct Case {
        std::string typed, kept;
    } cases[] = {
        {"  Ann  ", "Ann"},
        {"\xe3\x80\x80"
         "Ann\xc2\xa0",
         "Ann"},  // ideographic and no-break spaces count too
        {"Jos"
         "e" +
             kAcute,
         "Jos\xc3\xa9"},     // e + accent becomes é
        {"A  nn", "A  nn"},  // space inside stays
        {"\xff", "\xff"},    // not UTF-8: left for the check to refuse
    };
    for (const Case& c : cases) EXPECT_EQ(normalizedDisplayName(c.typed), c.kept) << c.typed;
}

// Names stored before these rules stay as they are in the store; a row shows what the rules
// allow of them.
TEST(DisplayName, AStoredNameIsShownCleaned) {
    struct Case {
        std::string stored;
        std::optional<std::string> shown;
    } cases[] = {
        {"Ann", "Ann"},
        {"", std::nullopt},
        {" Ann ", "Ann"},
        {"evil\xe2\x80\xae"
         "321",
         "evil321"},
        {"\xef\xbb\xbf"
         "Ann",
         "Ann"},
        {"bad\xff"
         "byte",
         "badbyte"},
        {kZeroWidthSpace + kZeroWidthSpace, std::nullopt},
        {"0123456789ABCDEF", std::nullopt},
        // One character, however long; shown in normal form C, its first accent composed.
        {std::string("e") + times(30, kAcute),
         std::string("\xc3\xa9") + times(29, kAcute)},  // one character, however long
        {std::string(30, 'a'), std::string(25, 'a')},
        {times(30, kKssa), times(25, kKssa)},
    };
    for (const Case& c : cases) EXPECT_EQ(shownDisplayName(c.stored), c.shown) << c.stored;
}

TEST(DisplayName, AFieldStopsAtWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string kept;
    } cases[] = {
        {"Ann", 25, "Ann"},
        {"Anna", 3, "Ann"},
        {times(3, kKssa), 2, times(2, kKssa)},  // never between KA and its virama
        {std::string("e") + kAcute + kAcute + std::string("x"), 1,
         std::string("e") + kAcute + kAcute},
        {times(3, kFlag), 1, kFlag},
    };
    for (const Case& c : cases) EXPECT_EQ(firstCharacters(c.text, c.limit), c.kept) << c.text;
}

}  // namespace
}  // namespace qv::ranking
