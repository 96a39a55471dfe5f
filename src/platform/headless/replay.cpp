#include "platform/headless/replay.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/headless/checked_number.hpp"
#include "platform/headless/recording_lines.hpp"

namespace qv {

namespace {

using namespace recording_lines;

// The words are views into `line`, so the text behind it must outlive them. Runs of spaces count
// as one gap and a blank line gives no words; tabs and carriage returns are not separators and
// stay in their word.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Reads one line's words after its key; each check names what was wrong.
class LineReader {
  public:
    explicit LineReader(std::vector<std::string_view> words) : words_(std::move(words)) {}
    // Lets the parser refuse a line with words left over.
    bool done() const { return next_ == words_.size(); }
    // Each reader below takes its word through here. With no word left it fails and leaves `out`
    // alone; a word that is taken stays consumed even if its value is then refused.
    bool word(std::string_view& out) {
        if (next_ >= words_.size()) return false;
        out = words_[next_++];
        return true;
    }
    bool text(std::string& out) {
        std::string_view w;
        return word(w) && unescape(w, out);
    }
    // The cast to T is unchecked, so the caller's range must fit in T: the preference value, for
    // one, is limited to 32 bits.
    template <typename T>
    bool integer(T& out, std::int64_t lo, std::int64_t hi) {
        std::string_view w;
        if (!word(w)) return false;
        auto v = readInteger(w, lo, hi);
        if (!v) return false;
        out = T(*v);
        return true;
    }
    bool count(std::uint64_t& out, std::uint64_t lo, std::uint64_t hi) {
        std::string_view w;
        if (!word(w)) return false;
        auto v = readUnsigned(w, lo, hi);
        if (!v) return false;
        out = *v;
        return true;
    }
    // The range is tested on the double before narrowing. The tap limit 16384 is exact in a float,
    // so rounding cannot carry an accepted value past it.
    bool real(float& out, double lo, double hi) {
        std::string_view w;
        if (!word(w)) return false;
        auto v = readReal(w, lo, hi);
        if (!v) return false;
        out = float(*v);
        return true;
    }

  private:
    std::vector<std::string_view> words_;
    std::size_t next_ = 0;
};

const std::string screenRange = rangeText(limits::minScreen, limits::maxScreen);

// Reads a recording line by line. Each line either fills the recording or names what is wrong
// with it; the checks that need the whole file come at the end.
class Parser {
  public:
    Parser(std::string_view text, std::string_view name) : text_(text), file_(name) {}

    std::variant<Recording, std::string> run() {
        std::size_t firstEnd = text_.find('\n');
        std::string_view first = text_.substr(0, firstEnd);
        if (first == "quorvane-replay 1")
            r_.version = 1;
        else if (first == "quorvane-replay 2")
            r_.version = 2;
        else
            return file_ + ": not a Quorvane replay (the first line must be \"quorvane-replay " +
                   std::to_string(newestVersion) + "\" or an older version's)";
        std::size_t at = firstEnd == std::string_view::npos ? text_.size() : firstEnd + 1;
        while (at < text_.size()) {
            ++lineNumber_;
            std::size_t end = text_.find('\n', at);
            // A file cut off while it was written ends in a line without its end.
            if (end == std::string_view::npos)
                return bad("the line is cut off (the file ends in it)");
            std::string_view line = text_.substr(at, end - at);
            at = end + 1;
            if (auto why = readLine(line)) return bad(*why);
        }
        return finish();
    }

  private:
    std::string bad(const std::string& why) const {
        return file_ + ":" + std::to_string(lineNumber_) + ": " + why;
    }

    // Nothing when the line is good, else what is wrong with it.
    std::optional<std::string> readLine(std::string_view line) {
        LineReader words(splitWords(line));
        std::string_view key;
        if (!words.word(key)) return std::nullopt;
        std::string k(key);
        std::string what;
        bool ok = true;
        if (r_.version >= 2 && !k.empty() && k[0] >= '0' && k[0] <= '9') {
            if (auto why = shortTap(k, words)) return why;
            k = "tap";
        } else if (k == "input") {
            if (auto why = input(words)) return why;
        } else if (k == "frames") {
            if (auto why = framesLine(words)) return why;
        } else if (!header(k, words, ok, what)) {
            return "unknown line \"" + k + "\"";
        }
        if (!ok) return what;
        if (!words.done()) return "unexpected text after the " + k + " line's values";
        return std::nullopt;
    }

    // The lines before the inputs; false for a key no header line has.
    bool header(const std::string& k, LineReader& words, bool& ok, std::string& what) {
        if (k == "seed") {
            ok = words.count(r_.seed, 0, UINT64_MAX);
            what = "bad seed (a whole number from 0 to 18446744073709551615)";
            seenSeed_ = true;
        } else if (k == "screen") {
            ok = words.integer(r_.screen.width, limits::minScreen, limits::maxScreen) &&
                 words.integer(r_.screen.height, limits::minScreen, limits::maxScreen);
            what = "bad screen size (width and height " + screenRange + " pixels)";
            seenScreen_ = true;
        } else if (k == "fps") {
            ok = words.integer(r_.fps, limits::minFps, limits::maxFps);
            what = "bad step rate (" + rangeText(limits::minFps, limits::maxFps) + ")";
            seenFps_ = true;
        } else if (k == "ticket-stock") {
            StoredTicket t;
            ok = words.text(t.text) && words.integer(t.expiresAt, 0, 253402300799 + 86400 * 31);
            what = "bad ticket stock (ticket-stock TICKET EXPIRY)";
            if (ok) r_.ticketStock.push_back(std::move(t));
        } else if (k == "scene" || k == "installer" || k == "language" || k == "device" ||
                   k == "ticket") {
            std::string& target = k == "scene"       ? r_.scene
                                  : k == "installer" ? r_.installer
                                  : k == "language"  ? r_.language
                                  : k == "device"    ? r_.deviceId
                                                     : r_.ticket;
            ok = words.text(target);
            what = "bad " + k;
        } else if (k == "clock") {
            // Seconds since 1970 UTC, up to the last second of the year 9999.
            ok = words.integer(r_.startUnixSeconds, 0, 253402300799);
            what = "bad clock (seconds since 1970 from 0 to 253402300799)";
        } else if (k == "online") {
            std::string_view v;
            ok = words.word(v) && (v == "0" || v == "1");
            r_.online = v == "1";
            what = "bad online flag (0 or 1)";
        } else if (k == "leaderboard") {
            std::string_view v;
            ok = words.word(v) && (v == "local" || v == "network" || v == "service");
            r_.localLeaderboard = v == "local";
            r_.leaderboardService = v == "service";
            what = "bad leaderboard (local, service or network)";
        } else if (k == "outbox") {
            Recording::WaitingScore w;
            ok = words.integer(w.id, 0, INT64_MAX) && words.integer(w.value, 0, INT64_MAX) &&
                 words.text(w.statistic) && (words.done() || words.text(w.ticket));
            what = "bad waiting score (outbox ID VALUE STATISTIC [TICKET])";
            if (ok) r_.outbox.push_back(std::move(w));
        } else if (k == "pref") {
            std::string_view kind;
            PrefEntry p;
            ok = words.word(kind) && words.text(p.key);
            what = "bad preference";
            if (ok && kind == "text") {
                p.isText = true;
                ok = words.text(p.textValue);
            } else if (ok && kind == "int") {
                ok = words.integer(p.intValue, INT32_MIN, INT32_MAX);
                what = "bad int preference (a 32-bit whole number)";
            } else if (ok) {
                ok = false;
                what = "unknown preference kind " + std::string(kind);
            }
            if (ok) r_.prefs.push_back(std::move(p));
        } else if (r_.version >= 2) {
            return startState(k, words, ok, what);
        } else {
            return false;
        }
        return true;
    }

    // The lines of a recording that starts part way into a run.
    bool startState(const std::string& k, LineReader& words, bool& ok, std::string& what) {
        if (k == "start") {
            ok = !seenInput_ && !seenFrames_ && words.count(r_.startFrame, 0, limits::maxFrames);
            what = "bad start (a whole number of steps " + rangeText(0, double(limits::maxFrames)) +
                   ", before the first input and frames line)";
            lastInput_ = r_.startFrame;
        } else if (k == "random") {
            std::string_view w[4];
            ok = words.word(w[0]) && words.word(w[1]) && words.word(w[2]) && words.word(w[3]);
            if (ok) {
                std::string joined = std::string(w[0]) + " " + std::string(w[1]) + " " +
                                     std::string(w[2]) + " " + std::string(w[3]);
                r_.random = parseRandomState(joined);
                ok = r_.random.has_value();
            }
            what = "bad random state (four groups of eight hex digits, not all zero)";
        } else if (k == "focused") {
            std::string_view v;
            ok = words.word(v) && (v == "0" || v == "1");
            r_.focused = v == "1";
            what = "bad focused flag (0 or 1)";
        } else if (k == "backend-next") {
            ok = words.count(r_.backendNextId, 1, UINT64_MAX);
            what = "bad backend-next (the next request's number, 1 or more)";
        } else if (k == "outbox-submission") {
            // The service's number of a waiting score it queued (an outbox line before names it).
            std::int64_t id = 0;
            std::string submission;
            ok = words.integer(id, 0, INT64_MAX) && words.text(submission);
            what = "bad outbox-submission (OUTBOX-ID SUBMISSION, after its outbox line)";
            auto it = std::find_if(r_.outbox.begin(), r_.outbox.end(),
                                   [id](const Recording::WaitingScore& w) { return w.id == id; });
            ok = ok && it != r_.outbox.end();
            if (ok) it->submission = std::move(submission);
        } else if (k == "backend-waiting") {
            Recording::WaitingRequest w;
            ok = words.count(w.id, 1, UINT64_MAX) && words.text(w.call);
            what = "bad backend-waiting (ID CALL)";
            if (ok) r_.backendWaiting.push_back(std::move(w));
        } else if (k == "value") {
            std::pair<std::string, std::string> v;
            ok = words.text(v.first) && words.text(v.second);
            what = "bad value (KEY TEXT)";
            if (ok) r_.values.push_back(std::move(v));
        } else {
            return false;
        }
        return true;
    }

    // "STEPS X Y", the short line of a tap.
    std::optional<std::string> shortTap(std::string_view steps, LineReader& words) {
        Recording::Input item{};
        auto n = readUnsigned(steps, 0, limits::maxFrames);
        std::string_view x, y;
        std::optional<float> fx, fy;
        if (n && words.word(x) && words.word(y)) {
            fx = readFloatBits(x);
            fy = readFloatBits(y);
        }
        auto inRange = [](std::optional<float> v) {
            return v && *v >= 0.0f && *v <= float(limits::maxTapCoordinate);
        };
        if (!inRange(fx) || !inRange(fy))
            return "bad tap (STEPS X Y: steps after the previous input, then each coordinate's "
                   "float bits in six characters, " +
                   rangeText(0, limits::maxTapCoordinate) + " pixels)";
        if (auto why = place(item, *n)) return why;
        item.event.kind = InputEvent::Kind::Tap;
        item.event.x = *fx;
        item.event.y = *fy;
        r_.inputs.push_back(std::move(item));
        noteInput();
        return std::nullopt;
    }

    // "input STEP KIND ...": STEP counts from the run's start in version 1, from the previous
    // input in version 2.
    std::optional<std::string> input(LineReader& words) {
        Recording::Input item{};
        std::uint64_t steps = 0;
        std::string_view kind;
        if (!words.count(steps, 0, limits::maxFrames) || !words.word(kind))
            return std::string("bad input (input STEP KIND ...)");
        if (auto why = place(item, steps)) return why;
        InputEvent& e = item.event;
        bool ok = true;
        std::string what;
        if (kind == "tap") {
            e.kind = InputEvent::Kind::Tap;
            ok = words.real(e.x, 0, limits::maxTapCoordinate) &&
                 words.real(e.y, 0, limits::maxTapCoordinate);
            what = "bad tap (two pixel coordinates " + rangeText(0, limits::maxTapCoordinate) + ")";
        } else if (kind == "focus" || kind == "online") {
            e.kind = kind == "focus" ? InputEvent::Kind::Focus : InputEvent::Kind::Online;
            std::string_view v;
            ok = words.word(v) && (v == "on" || v == "off");
            e.focused = v == "on";
            what = "bad " + std::string(kind) + " (on or off)";
        } else if (kind == "resize") {
            e.kind = InputEvent::Kind::Resize;
            int w = 0, h = 0;
            ok = words.integer(w, limits::minScreen, limits::maxScreen) &&
                 words.integer(h, limits::minScreen, limits::maxScreen);
            e.x = float(w);
            e.y = float(h);
            what = "bad resize (width and height " + screenRange + " pixels)";
        } else if (kind == "text" || kind == "key" || kind == "backend") {
            e.kind = kind == "text"  ? InputEvent::Kind::Text
                     : kind == "key" ? InputEvent::Kind::Key
                                     : InputEvent::Kind::Backend;
            ok = words.text(e.text);
            what = "bad " + std::string(kind);
        } else if (kind == "share") {
            // The share sheet's answer, as a script gives it: "shared [TARGET]", ...
            e.kind = InputEvent::Kind::Share;
            ok = words.text(e.text) &&
                 parseShareResult(std::string_view(e.text).substr(0, e.text.find(' ')));
            what = "bad share (shared, not_shared or unknown, then the target if any)";
        } else {
            return "unknown input " + std::string(kind);
        }
        if (!ok) return what;
        r_.inputs.push_back(std::move(item));
        noteInput();
        return std::nullopt;
    }

    // Gives an input its step, from the count on its line; nothing when that step is in order.
    std::optional<std::string> place(Recording::Input& item, std::uint64_t steps) {
        if (r_.version == 1) {
            item.frame = steps;
            if (!r_.inputs.empty() && item.frame < r_.inputs.back().frame)
                return std::string("inputs out of order");
            if (seenFrames_ && item.frame < r_.frames)
                return std::string("input before the step of the frames line above it");
            return std::nullopt;
        }
        if (steps > limits::maxFrames - lastInput_)
            return "the input's step lies past " + rangeText(0, double(limits::maxFrames));
        item.frame = lastInput_ + steps;
        if (seenFrames_ && item.frame < r_.frames)
            return std::string("input before the step of the frames line above it");
        lastInput_ = item.frame;
        return std::nullopt;
    }

    void noteInput() {
        seenInput_ = true;
        if (inputsAfterFramesLine_ == 0) inputsAfterFramesLine_ = lineNumber_;
    }

    std::optional<std::string> framesLine(LineReader& words) {
        std::uint64_t frames = 0;
        std::string what = "bad frame count (a whole number of steps " +
                           rangeText(0, double(limits::maxFrames)) + ")";
        if (!words.count(frames, 0, limits::maxFrames)) return what;
        if (r_.version >= 2) {
            // Counted from the recording's start.
            if (frames > limits::maxFrames - r_.startFrame) return what;
            frames += r_.startFrame;
        }
        if ((seenFrames_ && frames < r_.frames) ||
            (!r_.inputs.empty() && frames < r_.inputs.back().frame))
            return std::string("the frame count goes back before an earlier step");
        r_.frames = frames;
        seenFrames_ = true;
        inputsAfterFramesLine_ = 0;
        if (!words.done()) return std::string("unexpected text after the frames line's values");
        return std::nullopt;
    }

    std::variant<Recording, std::string> finish() {
        auto missing = [&](const char* what) {
            return file_ + ":" + std::to_string(lineNumber_) + ": the recording ends without " +
                   what;
        };
        if (!seenSeed_) return missing("its seed line");
        if (!seenScreen_) return missing("its screen line");
        if (!seenFps_) return missing("its fps line");
        if (!seenFrames_) return missing("its frames line (it may have been cut off)");
        if (inputsAfterFramesLine_ != 0) {
            if (r_.version == 1)
                return file_ + ":" + std::to_string(inputsAfterFramesLine_) +
                       ": inputs after the last frames line (the recording was cut off)";
            // A run killed while it was written: its last input's step is the last one it ran.
            r_.frames = r_.inputs.back().frame + 1;
        }
        return std::move(r_);
    }

    std::string_view text_;
    std::string file_;
    Recording r_;
    int lineNumber_ = 1;
    bool seenSeed_ = false, seenScreen_ = false, seenFps_ = false, seenFrames_ = false;
    bool seenInput_ = false;
    int inputsAfterFramesLine_ = 0;  // the first input line not yet closed by a frames line
    std::uint64_t lastInput_ = 0;    // version 2: the step the next input's count starts from
};

}  // namespace

// Goes through the same writer as a live run, so the file also has the "frames 0" line that
// recordingText leaves out. Both parse to the same recording, since the last `frames` line counts.
bool writeRecording(const Recording& r, const std::filesystem::path& file) {
    std::string error;
    auto writer = RecordingWriter::open(file, r, error);
    if (!writer) return false;
    for (const Recording::Input& in : r.inputs) writer->input(in.frame, in.event);
    return writer->finish(r.frames);
}

std::string recordingText(const Recording& r) {
    std::string out = headerText(r);
    std::uint64_t since = r.startFrame;
    for (const Recording::Input& in : r.inputs) {
        appendInput(out, since, in.frame, in.event);
        since = in.frame;
    }
    appendFrames(out, r.startFrame, r.frames);
    return out;
}

std::variant<Recording, std::string> readRecording(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as written, so line ends are not translated.
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot open replay file " + file.string();
    return readRecording(in, file.string());
}

std::variant<Recording, std::string> readRecording(std::istream& in, const std::string& name) {
    std::stringstream text;
    text << in.rdbuf();
    return parseRecording(text.str(), name);
}

std::variant<Recording, std::string> parseRecording(std::string_view text, std::string_view name) {
    return Parser(text, name).run();
}

EnginePickUp pickUpPointOf(const Recording& r) {
    EnginePickUp at;
    at.frame = r.startFrame;
    at.randomState = r.random;
    at.focused = r.focused;
    return at;
}

}  // namespace qv
