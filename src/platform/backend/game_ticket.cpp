#include "platform/backend/game_ticket.hpp"

#include <charconv>
#include <vector>

namespace qv {

namespace {

bool allOf(std::string_view text, std::string_view digits) {
    return !text.empty() && text.find_first_not_of(digits) == std::string_view::npos;
}

template <typename T>
bool decimal(std::string_view text, T& out) {
    // Digits only, no sign, no leading zero: one text for each number, so a ticket has exactly
    // one spelling and its signature covers what it says.
    if (!allOf(text, "0123456789") || (text.size() > 1 && text[0] == '0')) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

std::int64_t GameTicket::expiresAt() const {
    return issuedAt + kTicketLifetimeSeconds;
}

std::optional<GameTicket> readTicketFields(std::string_view text) {
    if (text.size() > kMaxTicketBytes) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        std::size_t dot = text.find('.', at);
        parts.push_back(text.substr(at, dot == std::string_view::npos ? dot : dot - at));
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    if (parts.size() != 5) return std::nullopt;
    constexpr std::string_view upperHex = "0123456789ABCDEF", lowerHex = "0123456789abcdef";
    GameTicket t;
    if (parts[0].size() != 16 || !allOf(parts[0], upperHex)) return std::nullopt;
    if (parts[1].size() != 16 || !allOf(parts[1], upperHex)) return std::nullopt;
    if (!decimal(parts[2], t.seed) || !decimal(parts[3], t.issuedAt)) return std::nullopt;
    // Up to the last second of the year 9999, as a recording's clock.
    if (t.issuedAt > 253402300799) return std::nullopt;
    if (parts[4].size() != 64 || !allOf(parts[4], lowerHex)) return std::nullopt;
    t.id = parts[0];
    t.playerId = parts[1];
    t.mac = parts[4];
    t.text = text;
    return t;
}

}  // namespace qv
