/*
 * Checks how a line of mixed scripts is cut into runs that each have one direction and one script.
 * Runs are listed from left to right as they appear on screen, while the characters within a run
 * keep their stored order, even in right-to-left runs. Each case gives a line and its base
 * direction, and compares the text, direction and script tag of every run.
 */
#include "platform/sdl/text/run_splitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::sdl {
namespace {

// A run as the test reads it: its characters, direction and script.
struct Seen {
    std::u32string text;
    bool rightToLeft;
    std::string script;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a readable run when a comparison fails; the text is shown only as a character
// count because a UTF-32 string cannot be written to this stream.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << "{" << s.text.size() << " chars, " << (s.rightToLeft ? "rtl" : "ltr") << ", " << s.script
        << "}";
    return out;
}

std::vector<Seen> visualRuns(std::u32string_view line, bool rightToLeft) {
    RunSplitter splitter;
    std::vector<TextRun> runs;
    splitter.split(line, rightToLeft, runs);
    std::vector<Seen> seen;
    for (const TextRun& run : runs) {
        // A run holds a start and a length into the line, so its text is cut from the line here.
        seen.push_back({std::u32string(line.substr(run.start, run.length)), run.rightToLeft,
                        std::string(run.scriptTag())});
    }
    return seen;
}

struct SplitCase {
    const char* what;
    std::u32string_view line;
    bool rightToLeft;
    std::vector<Seen> expected;  // left to right on screen
};

TEST(RunSplitter, OrdersRunsAsTheyAppearOnScreen) {
    // In the first Arabic case two words, 120 and a third word are stored in that order. They read
    // from the right, so the screen shows the third word, then 120, then the first two. The digits
    // get the common script Zyyy there, but join a Latin, Japanese or Korean run next to them. In
    // a right-to-left line the final mark of Go! follows the line's direction and lands on the
    // left.
    const SplitCase cases[] = {
        {"plain Latin", U"Best time", false, {{U"Best time", false, "Latn"}}},
        {"Cyrillic after Latin keeps the space with the Latin word",
         U"Score \u0421\u0447\u0451\u0442",
         false,
         {{U"Score ", false, "Latn"}, {U"\u0421\u0447\u0451\u0442", false, "Cyrl"}}},
        {"digits inside Arabic are their own left-to-right run, between the words around them",
         U"\u0623\u0641\u0636\u0644 \u0648\u0642\u062A 120 \u062B\u0627\u0646\u064A\u0629",
         false,
         {{U" \u062B\u0627\u0646\u064A\u0629", true, "Arab"},
          {U"120", false, "Zyyy"},
          {U"\u0623\u0641\u0636\u0644 \u0648\u0642\u062A ", true, "Arab"}}},
        {"Latin and digits inside Arabic stay one run in reading order",
         U"\u0645\u0631\u062D\u0628\u0627 abc 123 \u0633\u0644\u0627\u0645",
         true,
         {{U" \u0633\u0644\u0627\u0645", true, "Arab"},
          {U"abc 123", false, "Latn"},
          {U"\u0645\u0631\u062D\u0628\u0627 ", true, "Arab"}}},
        {"Arabic at the end of a Latin line",
         U"Time: \u0648\u0642\u062A",
         false,
         {{U"Time: ", false, "Latn"}, {U"\u0648\u0642\u062A", true, "Arab"}}},
        {"a right-to-left label puts trailing punctuation on the left",
         U"Go!",
         true,
         {{U"!", true, "Zyyy"}, {U"Go", false, "Latn"}}},
        {"kana, kanji and digits make one Japanese run",
         U"\u30D9\u30B9\u30C8\u30BF\u30A4\u30E0 \u76F4 120\u79D2",
         false,
         {{U"\u30D9\u30B9\u30C8\u30BF\u30A4\u30E0 \u76F4 120\u79D2", false, "Hani"}}},
        {"Hangul", U"\uCD5C\uACE0 120", false, {{U"\uCD5C\uACE0 120", false, "Hang"}}},
        {"Devanagari marks stay with their letters",
         U"\u0938\u092C\u0938\u0947 \u0915\u094D\u0937",
         false,
         {{U"\u0938\u092C\u0938\u0947 \u0915\u094D\u0937", false, "Deva"}}},
        {"Thai",
         U"\u0E40\u0E27\u0E25\u0E32",
         false,
         {{U"\u0E40\u0E27\u0E25\u0E32", false, "Thai"}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visualRuns(c.line, c.rightToLeft), c.expected);
    }
}

// The longest line comes first, so anything left over from it would show in the shorter ones. Each
// split replaces the contents of `runs`, and an empty line leaves it empty.
TEST(RunSplitter, ReusesItsScratchAcrossLinesOfDifferentLength) {
    RunSplitter splitter;
    std::vector<TextRun> runs;
    splitter.split(U"\u0645\u0631\u062D\u0628\u0627 abc 123 \u0633\u0644\u0627\u0645", true, runs);
    EXPECT_EQ(runs.size(), 3u);
    splitter.split(U"ab", false, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].length, 2u);
    splitter.split(U"", false, runs);
    EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace qv::sdl
