#include "platform/headless/replay.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/device_services.hpp"
#include "platform/headless/checked_number.hpp"
#include "platform/number_text.hpp"

namespace qv {

namespace {

constexpr const char* magic = "quorvane-replay 1";

std::string escape(std::string_view s) {
    std::string out;
    if (s.empty()) return "%";  // an empty text is a lone percent sign
    for (unsigned char c : s) {
        if (c <= 0x20 || c == '%' || c == 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool unescape(std::string_view s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        unsigned v = 0;
        auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return false;
        out += char(v);
        i += 2;
    }
    return true;
}

const char* kindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Tap:
            return "tap";
        case InputEvent::Kind::Focus:
            return "focus";
        case InputEvent::Kind::Text:
            return "text";
        case InputEvent::Kind::Key:
            return "key";
        case InputEvent::Kind::Resize:
            return "resize";
        case InputEvent::Kind::Backend:
            return "backend";
        case InputEvent::Kind::Online:
            return "online";
        case InputEvent::Kind::Share:
            return "share";
    }
    return "?";
}

std::string headerText(const Recording& r) {
    std::string out;
    out += magic;
    out += "\nseed " + std::to_string(r.seed);
    out += "\nscreen " + std::to_string(r.screen.width) + " " + std::to_string(r.screen.height);
    out += "\nfps " + std::to_string(r.fps);
    out += "\nscene " + escape(r.scene);
    out += "\ninstaller " + escape(r.installer);
    out += "\nlanguage " + escape(r.language);
    out += std::string("\nonline ") + (r.online ? "1" : "0") + "\n";
    if (!r.deviceId.empty()) out += "device " + escape(r.deviceId) + "\n";
    out += "clock " + std::to_string(r.startUnixSeconds) + "\n";
    if (r.localLeaderboard) out += "leaderboard local\n";
    if (!r.ticket.empty()) out += "ticket " + escape(r.ticket) + "\n";
    for (const Recording::WaitingScore& w : r.outbox)
        out += "outbox " + std::to_string(w.id) + " " + std::to_string(w.value) + " " +
               escape(w.statistic) + "\n";
    for (const PrefEntry& p : r.prefs) {
        if (p.isText)
            out += "pref text " + escape(p.key) + " " + escape(p.textValue) + "\n";
        else
            out += "pref int " + escape(p.key) + " " + std::to_string(p.intValue) + "\n";
    }
    return out;
}

// Shortest exact text, so a replayed tap lands on the very same point.
void appendFloat(std::string& out, float v) {
    char number[32];
    out += ' ';
    out.append(number, writeShortest(number, sizeof number, v));
}

void appendInput(std::string& out, std::uint64_t frame, const InputEvent& e) {
    out += "input " + std::to_string(frame) + " " + kindName(e.kind);
    switch (e.kind) {
        case InputEvent::Kind::Tap:
            appendFloat(out, e.x);
            appendFloat(out, e.y);
            break;
        case InputEvent::Kind::Focus:
        case InputEvent::Kind::Online:
            out += e.focused ? " on" : " off";
            break;
        case InputEvent::Kind::Resize:
            out += " " + std::to_string(int(e.x)) + " " + std::to_string(int(e.y));
            break;
        default:
            out += " " + escape(e.text);
            break;
    }
    out += "\n";
}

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
    bool done() const { return next_ == words_.size(); }
    bool word(std::string_view& out) {
        if (next_ >= words_.size()) return false;
        out = words_[next_++];
        return true;
    }
    bool text(std::string& out) {
        std::string_view w;
        return word(w) && unescape(w, out);
    }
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

}  // namespace

bool writeRecording(const Recording& r, const std::filesystem::path& file) {
    std::string error;
    auto writer = RecordingWriter::open(file, r, error);
    if (!writer) return false;
    for (const Recording::Input& in : r.inputs) writer->input(in.frame, in.event);
    return writer->finish(r.frames);
}

std::string recordingText(const Recording& r) {
    std::string out = headerText(r);
    for (const Recording::Input& in : r.inputs) appendInput(out, in.frame, in.event);
    out += "frames " + std::to_string(r.frames) + "\n";
    return out;
}

std::variant<Recording, std::string> readRecording(const std::filesystem::path& file) {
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
    const std::string file(name);
    std::size_t firstEnd = text.find('\n');
    if (text.substr(0, firstEnd) != magic)
        return file + ": not a Quorvane replay (the first line must be \"" + magic + "\")";
    Recording r;
    bool seenSeed = false, seenScreen = false, seenFps = false, seenFrames = false;
    int lineNumber = 1;
    int inputsAfterFramesLine = 0;  // the first input line not yet closed by a frames line
    std::size_t at = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
    while (at < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', at);
        auto bad = [&](const std::string& why) {
            return file + ":" + std::to_string(lineNumber) + ": " + why;
        };
        // A file cut off while it was written ends in a line without its end.
        if (end == std::string_view::npos) return bad("the line is cut off (the file ends in it)");
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        LineReader words(splitWords(line));
        std::string_view key;
        if (!words.word(key)) continue;
        std::string k(key);
        bool ok = true;
        std::string what;
        if (k == "seed") {
            ok = words.count(r.seed, 0, UINT64_MAX);
            what = "bad seed (a whole number from 0 to 18446744073709551615)";
            seenSeed = true;
        } else if (k == "screen") {
            ok = words.integer(r.screen.width, limits::minScreen, limits::maxScreen) &&
                 words.integer(r.screen.height, limits::minScreen, limits::maxScreen);
            what = "bad screen size (width and height " + screenRange + " pixels)";
            seenScreen = true;
        } else if (k == "fps") {
            ok = words.integer(r.fps, limits::minFps, limits::maxFps);
            what = "bad step rate (" + rangeText(limits::minFps, limits::maxFps) + ")";
            seenFps = true;
        } else if (k == "scene" || k == "installer" || k == "language" || k == "device" ||
                   k == "ticket") {
            std::string& target = k == "scene"       ? r.scene
                                  : k == "installer" ? r.installer
                                  : k == "language"  ? r.language
                                  : k == "device"    ? r.deviceId
                                                     : r.ticket;
            ok = words.text(target);
            what = "bad " + k;
        } else if (k == "clock") {
            // Seconds since 1970 UTC, up to the last second of the year 9999.
            ok = words.integer(r.startUnixSeconds, 0, 253402300799);
            what = "bad clock (seconds since 1970 from 0 to 253402300799)";
        } else if (k == "online") {
            std::string_view v;
            ok = words.word(v) && (v == "0" || v == "1");
            r.online = v == "1";
            what = "bad online flag (0 or 1)";
        } else if (k == "leaderboard") {
            std::string_view v;
            ok = words.word(v) && (v == "local" || v == "network");
            r.localLeaderboard = v == "local";
            what = "bad leaderboard (local or network)";
        } else if (k == "outbox") {
            Recording::WaitingScore w;
            ok = words.integer(w.id, 0, INT64_MAX) && words.integer(w.value, 0, INT64_MAX) &&
                 words.text(w.statistic);
            what = "bad waiting score (outbox ID VALUE STATISTIC)";
            if (ok) r.outbox.push_back(std::move(w));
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
                return bad("unknown preference kind " + std::string(kind));
            }
            if (ok) r.prefs.push_back(std::move(p));
        } else if (k == "input") {
            Recording::Input item{};
            std::string_view kind;
            if (!words.count(item.frame, 0, limits::maxFrames) || !words.word(kind))
                return bad("bad input (input STEP KIND ...)");
            if (!r.inputs.empty() && item.frame < r.inputs.back().frame)
                return bad("inputs out of order");
            if (seenFrames && item.frame < r.frames)
                return bad("input before the step of the frames line above it");
            InputEvent& e = item.event;
            if (kind == "tap") {
                e.kind = InputEvent::Kind::Tap;
                ok = words.real(e.x, 0, limits::maxTapCoordinate) &&
                     words.real(e.y, 0, limits::maxTapCoordinate);
                what = "bad tap (two pixel coordinates " + rangeText(0, limits::maxTapCoordinate) +
                       ")";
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
                return bad("unknown input " + std::string(kind));
            }
            if (ok) {
                r.inputs.push_back(std::move(item));
                if (inputsAfterFramesLine == 0) inputsAfterFramesLine = lineNumber;
            }
        } else if (k == "frames") {
            std::uint64_t frames = 0;
            ok = words.count(frames, 0, limits::maxFrames);
            what = "bad frame count (a whole number of steps " +
                   rangeText(0, double(limits::maxFrames)) + ")";
            if (ok && ((seenFrames && frames < r.frames) ||
                       (!r.inputs.empty() && frames < r.inputs.back().frame)))
                return bad("the frame count goes back before an earlier step");
            r.frames = frames;
            seenFrames = true;
            inputsAfterFramesLine = 0;
        } else {
            return bad("unknown line \"" + k + "\"");
        }
        if (!ok) return bad(what);
        if (!words.done()) return bad("unexpected text after the " + k + " line's values");
    }
    auto missing = [&](const char* what) {
        return file + ":" + std::to_string(lineNumber) + ": the recording ends without " + what;
    };
    if (!seenSeed) return missing("its seed line");
    if (!seenScreen) return missing("its screen line");
    if (!seenFps) return missing("its fps line");
    if (!seenFrames) return missing("its frames line (it may have been cut off)");
    if (inputsAfterFramesLine != 0)
        return file + ":" + std::to_string(inputsAfterFramesLine) +
               ": inputs after the last frames line (the recording was cut off)";
    return r;
}

std::unique_ptr<RecordingWriter> RecordingWriter::open(const std::filesystem::path& file,
                                                       const Recording& header,
                                                       std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<RecordingWriter> w(new RecordingWriter(f));
    w->stepsPerSecond_ = std::uint64_t(std::max(header.fps, 1));
    // "frames 0" at once: even a run killed before its first input leaves a recording.
    w->put(headerText(header) + "frames 0\n");
    if (std::fflush(f) != 0) w->ok_ = false;
    return w;
}

RecordingWriter::~RecordingWriter() {
    if (file_) std::fclose(file_);
}

void RecordingWriter::put(const std::string& text) {
    if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
}

void RecordingWriter::input(std::uint64_t frame, const InputEvent& event) {
    line_.clear();
    appendInput(line_, frame, event);
    put(line_);
    pending_ = true;
}

void RecordingWriter::endStep(std::uint64_t frames) {
    // After a step with inputs, and once a simulated second without, so a killed run replays
    // to within a second of where it died.
    if (!pending_ && frames - lastFrames_ < stepsPerSecond_) return;
    pending_ = false;
    lastFrames_ = frames;
    put("frames " + std::to_string(frames) + "\n");
    if (file_ && std::fflush(file_) != 0) ok_ = false;
}

bool RecordingWriter::finish(std::uint64_t frames) {
    pending_ = false;
    put("frames " + std::to_string(frames) + "\n");
    if (!file_) return false;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_ && closed;
}

}  // namespace qv
