/*
 * Turns script text into timed input events in one forward pass: it cuts a line off the front of
 * the text, splits it into words, checks the time, then checks the arguments of the named input.
 * The first line that fails a check ends the parse, and the inputs read before it are dropped.
 * frameForTime stands apart from the parser and turns such a time into a step number.
 */
#include "platform/headless/script.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/device_services.hpp"
#include "platform/headless/checked_number.hpp"

namespace qv {

namespace {

// The returned views point into `line`, so they are valid only while the script text is. A run of
// spaces and tabs separates like a single one.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave `start` at the end of the line, and no empty word is added for
        // them.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// `out` is written only when the word is accepted, so callers must test the result before they use
// it.
bool number(std::string_view s, double& out, double lo, double hi) {
    auto v = readReal(s, lo, hi);
    if (v) out = *v;
    return v.has_value();
}

bool tapCoordinate(std::string_view s, double& out) {
    return number(s, out, 0, limits::maxTapCoordinate);
}

bool screenSide(std::string_view s, int& out) {
    auto v = readInteger(s, limits::minScreen, limits::maxScreen);
    if (v) out = int(*v);
    return v.has_value();
}

}  // namespace

// Rounds up to a whole step, less a tiny slack for floating-point error: 0.07 s at 100 fps
// multiplies to 7.000000000000001, which would round up to 8 without the slack and gives 7 with
// it. 2.51 s at 60 fps is 150.6 and gives 151. The early return also keeps negative values out of
// the unsigned conversion.
std::uint64_t frameForTime(double seconds, int fps) {
    if (seconds <= 0) return 0;
    return std::uint64_t(std::ceil(seconds * fps - 1e-9));
}

std::variant<std::vector<ScriptInput>, ScriptError> parseScript(std::string_view text) {
    std::vector<ScriptInput> inputs;
    int lineNumber = 0;
    double last = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline needs its own case: npos + 1 wraps to 0, so substr would
        // return the same text again and the loop would not end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The cut comes before the words are split, so typed text cannot hold a `#`: "5 text a#b"
        // types "a".
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        auto fail = [&](std::string message) {
            return ScriptError{lineNumber, std::move(message)};
        };
        ScriptInput in;
        in.line = lineNumber;
        if (!number(w[0], in.time, 0, limits::maxSeconds))
            return fail("expected a time in seconds " + rangeText(0, limits::maxSeconds) +
                        ", found \"" + std::string(w[0]) + "\"");
        // Equal times pass, so several inputs may share a moment and keep their script order.
        if (in.time < last)
            return fail("inputs must be in time order (" + std::string(w[0]) + " s comes after " +
                        std::to_string(last) + " s)");
        last = in.time;
        if (w.size() < 2) return fail("expected an input after the time (tap, focus, text, key)");
        std::string_view kind = w[1];
        if (kind == "tap") {
            // Left unset here; the condition below returns unless both have been written.
            double x, y;
            if (w.size() != 4 || !tapCoordinate(w[2], x) || !tapCoordinate(w[3], y))
                return fail("tap needs two screen coordinates in pixels " +
                            rangeText(0, limits::maxTapCoordinate) + ": TIME tap X Y");
            in.event = {InputEvent::Kind::Tap, float(x), float(y), true, {}};
        } else if (kind == "focus") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
                return fail("focus needs on or off: TIME focus on|off");
            in.event = {InputEvent::Kind::Focus, 0, 0, w[2] == "on", {}};
        } else if (kind == "text") {
            // The rest of the line after "text " is typed as it stands.
            std::size_t at = line.find("text") + 4;
            // The time before it was read as a number, so the first "text" found is the input's
            // name. One separator is dropped and other blanks are kept: two spaces before Ann type
            // " Ann".
            std::string_view rest = line.substr(at);
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            if (rest.empty()) return fail("text needs something to type: TIME text WORDS");
            in.event = {InputEvent::Kind::Text, 0, 0, true, std::string(rest)};
        } else if (kind == "resize") {
            int width = 0, height = 0;
            if (w.size() != 4 || !screenSide(w[2], width) || !screenSide(w[3], height))
                return fail("resize needs the new screen size in whole pixels " +
                            rangeText(limits::minScreen, limits::maxScreen) + ": TIME resize W H");
            in.event = {InputEvent::Kind::Resize, float(width), float(height), true, {}};
        } else if (kind == "online") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
                return fail("online needs on or off: TIME online on|off");
            in.event = {InputEvent::Kind::Online, 0, 0, w[2] == "on", {}};
        } else if (kind == "share") {
            // The player's answer to the share sheet, with the target they picked if any.
            if (w.size() < 3 || w.size() > 4 || !parseShareResult(w[2]))
                return fail(
                    "share needs the sheet's answer: TIME share shared|not_shared|unknown "
                    "[TARGET]");
            std::string answer(w[2]);
            // The target is a single word, since a fifth word on the line was refused above.
            if (w.size() == 4) (answer += ' ') += w[3];
            in.event = {InputEvent::Kind::Share, 0, 0, true, std::move(answer)};
        } else if (kind == "key") {
            // Any single word passes; the name is not compared with a list of keys here.
            if (w.size() != 3) return fail("key needs one key name: TIME key Return");
            in.event = {InputEvent::Kind::Key, 0, 0, true, std::string(w[2])};
        } else {
            return fail("unknown input \"" + std::string(kind) +
                        "\" (use tap, focus, text, key, resize, online or share)");
        }
        inputs.push_back(std::move(in));
    }
    return inputs;
}

}  // namespace qv
