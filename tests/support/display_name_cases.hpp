#pragma once
// The display-name rule's cases, shared by the desktop's test (ICU) and the browser's check
// (the browser's own Unicode functions, tests/web/display_name_check.cpp): both builds must
// judge, keep, show and cut every name the same way.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv::ranking::cases {

inline std::string times(int n, const std::string& s) {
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

struct Goodness {
    std::string name;
    bool good;
};

inline std::vector<Goodness> goodness() {
    return {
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
}

struct Kept {
    std::string typed, kept;
};

inline std::vector<Kept> kept() {
    return {
        {"  Ann  ", "Ann"},
        {"\xe3\x80\x80"
         "Ann\xc2\xa0",
         "Ann"},  // ideographic and no-break spaces count too
        {"Jos"
         "e" +
             kAcute,
         "Jos\xc3\xa9"},     // e + accent becomes é
        {"A  nn", "A  nn"},  // space inside stays
        // A byte order mark is no space: left for the check to refuse.
        {"\xef\xbb\xbf"
         "Ann",
         "\xef\xbb\xbf"
         "Ann"},
        {"\xff", "\xff"},  // not UTF-8: left for the check to refuse
        // A NUL is kept whole with what follows it, for the check to refuse.
        {std::string("\0\xc3\xa9", 3), std::string("\0\xc3\xa9", 3)},
    };
}

struct Shown {
    std::string stored;
    std::optional<std::string> shown;
};

// Names stored before these rules stay as they are in the store; a row shows what the rules
// allow of them.
inline std::vector<Shown> shown() {
    return {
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
        {std::string("e") + times(30, kAcute), std::string("\xc3\xa9") + times(29, kAcute)},
        {std::string(30, 'a'), std::string(25, 'a')},
        {times(30, kKssa), times(25, kKssa)},
    };
}

struct Cut {
    std::string text;
    std::size_t limit;
    std::string kept;
};

// A name field stops at whole characters.
inline std::vector<Cut> cuts() {
    return {
        {"Ann", 25, "Ann"},
        {"Anna", 3, "Ann"},
        {times(3, kKssa), 2, times(2, kKssa)},  // never between KA and its virama
        // The 25th character a conjunct: code points would stop after its KA.
        {std::string(24, 'a') + kKssa + "b", 25, std::string(24, 'a') + kKssa},
        {std::string("e") + kAcute + kAcute + std::string("x"), 1,
         std::string("e") + kAcute + kAcute},
        {times(3, kFlag), 1, kFlag},
        {"ab\xff"
         "cd",
         3, "ab\xff"},  // not UTF-8: whole code points, as far as they go
    };
}

}  // namespace qv::ranking::cases
