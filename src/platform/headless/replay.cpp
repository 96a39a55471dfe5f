#include "platform/headless/replay.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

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

}  // namespace

bool writeRecording(const Recording& r, const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::trunc);
    if (!out) return false;
    out << recordingText(r);
    out.flush();
    return bool(out);
}

std::string recordingText(const Recording& r) {
    std::ostringstream out;
    out << magic << "\n";
    out << "seed " << r.seed << "\n";
    out << "screen " << r.screen.width << " " << r.screen.height << "\n";
    out << "fps " << r.fps << "\n";
    out << "scene " << escape(r.scene) << "\n";
    out << "installer " << escape(r.installer) << "\n";
    out << "language " << escape(r.language) << "\n";
    out << "online " << (r.online ? 1 : 0) << "\n";
    if (!r.deviceId.empty()) out << "device " << escape(r.deviceId) << "\n";
    out << "clock " << r.startUnixSeconds << "\n";
    if (r.localLeaderboard) out << "leaderboard local\n";
    for (const Recording::WaitingScore& w : r.outbox)
        out << "outbox " << w.id << " " << w.value << " " << escape(w.statistic) << "\n";
    for (const PrefEntry& p : r.prefs) {
        if (p.isText)
            out << "pref text " << escape(p.key) << " " << escape(p.textValue) << "\n";
        else
            out << "pref int " << escape(p.key) << " " << p.intValue << "\n";
    }
    char number[32];
    for (const Recording::Input& in : r.inputs) {
        out << "input " << in.frame << " " << kindName(in.event.kind);
        switch (in.event.kind) {
            case InputEvent::Kind::Tap: {
                // Shortest exact text, so a replayed tap lands on the very same point.
                auto e1 = std::to_chars(number, number + sizeof number, in.event.x);
                out << " " << std::string_view(number, std::size_t(e1.ptr - number));
                auto e2 = std::to_chars(number, number + sizeof number, in.event.y);
                out << " " << std::string_view(number, std::size_t(e2.ptr - number));
                break;
            }
            case InputEvent::Kind::Focus:
            case InputEvent::Kind::Online:
                out << (in.event.focused ? " on" : " off");
                break;
            case InputEvent::Kind::Resize:
                out << " " << int(in.event.x) << " " << int(in.event.y);
                break;
            default:
                out << " " << escape(in.event.text);
                break;
        }
        out << "\n";
    }
    out << "frames " << r.frames << "\n";
    return out.str();
}

std::variant<Recording, std::string> readRecording(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return "cannot open replay file " + file.string();
    return readRecording(in, file.string());
}

std::variant<Recording, std::string> readRecording(std::istream& in, const std::string& name) {
    std::string line;
    if (!std::getline(in, line) || line != magic)
        return name + ": not a Quorvane replay (the first line must be \"" + magic + "\")";
    Recording r;
    int lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string key;
        words >> key;
        auto bad = [&](const std::string& why) {
            return name + ":" + std::to_string(lineNumber) + ": " + why;
        };
        std::string a, b;
        if (key.empty()) continue;
        if (key == "seed") {
            if (!(words >> r.seed)) return bad("bad seed");
        } else if (key == "screen") {
            if (!(words >> r.screen.width >> r.screen.height) || r.screen.width <= 0 ||
                r.screen.height <= 0)
                return bad("bad screen size");
        } else if (key == "fps") {
            if (!(words >> r.fps) || r.fps <= 0) return bad("bad step rate");
        } else if (key == "scene" || key == "installer" || key == "language" || key == "device") {
            std::string& target = key == "scene"       ? r.scene
                                  : key == "installer" ? r.installer
                                  : key == "language"  ? r.language
                                                       : r.deviceId;
            if (!(words >> a) || !unescape(a, target)) return bad("bad " + key);
        } else if (key == "clock") {
            if (!(words >> r.startUnixSeconds)) return bad("bad clock");
        } else if (key == "online") {
            int v;
            if (!(words >> v)) return bad("bad online flag");
            r.online = v != 0;
        } else if (key == "leaderboard") {
            if (!(words >> a) || (a != "local" && a != "network")) return bad("bad leaderboard");
            r.localLeaderboard = a == "local";
        } else if (key == "outbox") {
            Recording::WaitingScore w;
            if (!(words >> w.id >> w.value >> a) || !unescape(a, w.statistic))
                return bad("bad waiting score");
            r.outbox.push_back(std::move(w));
        } else if (key == "pref") {
            std::string kind;
            PrefEntry p;
            if (!(words >> kind >> a) || !unescape(a, p.key)) return bad("bad preference");
            if (kind == "text") {
                if (!(words >> b) || !unescape(b, p.textValue)) return bad("bad text preference");
                p.isText = true;
            } else if (kind == "int") {
                if (!(words >> p.intValue)) return bad("bad int preference");
            } else {
                return bad("unknown preference kind " + kind);
            }
            r.prefs.push_back(std::move(p));
        } else if (key == "input") {
            Recording::Input item{};
            std::string kind;
            if (!(words >> item.frame >> kind)) return bad("bad input");
            if (!r.inputs.empty() && item.frame < r.inputs.back().frame)
                return bad("inputs out of order");
            if (kind == "tap") {
                item.event.kind = InputEvent::Kind::Tap;
                if (!(words >> item.event.x >> item.event.y)) return bad("bad tap");
            } else if (kind == "focus" || kind == "online") {
                item.event.kind =
                    kind == "focus" ? InputEvent::Kind::Focus : InputEvent::Kind::Online;
                if (!(words >> a) || (a != "on" && a != "off")) return bad("bad " + kind);
                item.event.focused = a == "on";
            } else if (kind == "resize") {
                item.event.kind = InputEvent::Kind::Resize;
                int w = 0, h = 0;
                if (!(words >> w >> h) || w < 1 || h < 1) return bad("bad resize");
                item.event.x = float(w);
                item.event.y = float(h);
            } else if (kind == "text" || kind == "key" || kind == "share" || kind == "backend") {
                item.event.kind = kind == "text"    ? InputEvent::Kind::Text
                                  : kind == "key"   ? InputEvent::Kind::Key
                                  : kind == "share" ? InputEvent::Kind::Share
                                                    : InputEvent::Kind::Backend;
                if (!(words >> a) || !unescape(a, item.event.text)) return bad("bad " + kind);
            } else {
                return bad("unknown input " + kind);
            }
            r.inputs.push_back(std::move(item));
        } else if (key == "frames") {
            if (!(words >> r.frames)) return bad("bad frame count");
        } else {
            return bad("unknown line \"" + key + "\"");
        }
    }
    return r;
}

}  // namespace qv
