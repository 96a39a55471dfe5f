#include "platform/headless/recording_lines.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace qv::recording_lines {

namespace {

constexpr std::string_view base64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string escape(std::string_view s) {
    std::string out;
    if (s.empty()) return "%";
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

void appendFloatBits(std::string& out, float v) {
    // 36 bits in six characters, the float's first: its sign and exponent lead.
    std::uint32_t raw = 0;
    std::memcpy(&raw, &v, sizeof raw);  // the browser build's library has no std::bit_cast
    std::uint64_t bits = std::uint64_t(raw) << 4;
    for (int shift = 30; shift >= 0; shift -= 6) out += base64[(bits >> shift) & 63];
}

std::optional<float> readFloatBits(std::string_view word) {
    if (word.size() != 6) return std::nullopt;
    std::uint64_t bits = 0;
    for (char c : word) {
        int v = base64Value(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | std::uint64_t(v);
    }
    // One text for each float: the four bits past the float's are zero.
    if ((bits & 15) != 0) return std::nullopt;
    std::uint32_t raw = std::uint32_t(bits >> 4);
    float v = 0;
    std::memcpy(&v, &raw, sizeof v);
    return v;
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

namespace {

// "KEY VALUE\n", appended piece by piece.
void line(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += ' ';
    out.append(value);
    out += '\n';
}

void line(std::string& out, std::string_view key, std::uint64_t value) {
    line(out, key, std::to_string(value));
}

}  // namespace

std::string headerText(const Recording& r) {
    std::string out;
    out.append(magicPrefix);
    out.append(std::to_string(newestVersion));
    out += '\n';
    line(out, "seed", r.seed);
    line(out, "screen", std::to_string(r.screen.width) + " " + std::to_string(r.screen.height));
    line(out, "fps", std::uint64_t(r.fps));
    line(out, "scene", escape(r.scene));
    line(out, "installer", escape(r.installer));
    line(out, "language", escape(r.language));
    line(out, "online", r.online ? "1" : "0");
    if (!r.deviceId.empty()) line(out, "device", escape(r.deviceId));
    line(out, "clock", std::to_string(r.startUnixSeconds));
    if (r.localLeaderboard) line(out, "leaderboard", "local");
    if (r.leaderboardService) line(out, "leaderboard", "service");
    if (!r.ticket.empty()) line(out, "ticket", escape(r.ticket));
    // Where a recording that starts part way into a run picks it up; a whole run has none.
    if (r.startFrame != 0) line(out, "start", r.startFrame);
    if (r.random) line(out, "random", randomStateText(*r.random));
    if (!r.focused) line(out, "focused", "0");
    if (r.backendNextId != 1) line(out, "backend-next", r.backendNextId);
    for (const Recording::WaitingRequest& w : r.backendWaiting)
        line(out, "backend-waiting", std::to_string(w.id) + " " + escape(w.call));
    for (const Recording::WaitingScore& w : r.outbox) {
        std::string waiting =
            std::to_string(w.id) + " " + std::to_string(w.value) + " " + escape(w.statistic);
        if (!w.ticket.empty()) waiting.append(" ").append(escape(w.ticket));
        line(out, "outbox", waiting);
        if (!w.submission.empty())
            line(out, "outbox-submission", std::to_string(w.id) + " " + escape(w.submission));
    }
    for (const StoredTicket& t : r.ticketStock)
        line(out, "ticket-stock", escape(t.text) + " " + std::to_string(t.expiresAt));
    for (const PrefEntry& p : r.prefs) {
        if (p.isText)
            line(out, "pref text", escape(p.key) + " " + escape(p.textValue));
        else
            line(out, "pref int", escape(p.key) + " " + std::to_string(p.intValue));
    }
    for (const auto& [key, text] : r.values) line(out, "value", escape(key) + " " + escape(text));
    return out;
}

void appendInput(std::string& out, std::uint64_t since, std::uint64_t frame, const InputEvent& e) {
    std::string steps = std::to_string(frame - since);
    if (e.kind == InputEvent::Kind::Tap) {
        // Taps are nearly every input of a game: they have the short line.
        out += steps;
        out += ' ';
        appendFloatBits(out, e.x);
        out += ' ';
        appendFloatBits(out, e.y);
        out += '\n';
        return;
    }
    out += "input ";
    out += steps;
    out += ' ';
    out += kindName(e.kind);
    switch (e.kind) {
        case InputEvent::Kind::Focus:
        case InputEvent::Kind::Online:
            out += e.focused ? " on" : " off";
            break;
        case InputEvent::Kind::Resize:
            out += ' ';
            out += std::to_string(int(e.x));
            out += ' ';
            out += std::to_string(int(e.y));
            break;
        default:
            out += ' ';
            out += escape(e.text);
            break;
    }
    out += '\n';
}

void appendFrames(std::string& out, std::uint64_t start, std::uint64_t frames) {
    out += "frames ";
    out += std::to_string(frames - start);
    out += '\n';
}

}  // namespace qv::recording_lines
