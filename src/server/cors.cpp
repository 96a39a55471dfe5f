/*
 * Checks configured origins for the spelling a browser sends, then compares a request's origin
 * with them. The comparison is plain string equality, so an entry with capitals or a trailing
 * slash would never match a browser's header; the check refuses such entries up front. The
 * constructor does not run the check, so it has to be called before a policy is built.
 */
#include "server/cors.hpp"

#include <algorithm>

namespace qv::server {

namespace {

bool allOf(std::string_view text, bool (*ok)(char)) {
    // std::all_of is true for an empty range, so the first test is what refuses an empty label,
    // address or port.
    return !text.empty() && std::all_of(text.begin(), text.end(), ok);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || digit(c) || c == '-';
}

bool ipv6Char(char c) {
    return (c >= 'a' && c <= 'f') || digit(c) || c == ':' || c == '.';
}

// A host name in lower case (labels of letters, digits and inner hyphens), an IPv4 address
// (which is such a name too) or a bracketed IPv6 address.
bool isHost(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return allOf(host.substr(1, host.size() - 2), ipv6Char);
    while (true) {
        auto dot = host.find('.');
        std::string_view label = host.substr(0, dot);
        // The empty-label refusal comes first, so front() and back() have a character to read; it
        // also turns away "a..b" and "a.".
        if (!allOf(label, nameChar) || label.front() == '-' || label.back() == '-') return false;
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

// "http(s)://HOST" or "http(s)://HOST:PORT" with a port of 1 to 5 digits, nothing after it.
bool isOrigin(std::string_view o) {
    std::string_view rest;
    if (o.starts_with("http://"))
        rest = o.substr(7);
    else if (o.starts_with("https://"))
        rest = o.substr(8);
    else
        return false;
    // A bracketed address has colons of its own, so it ends at its bracket: "[::1]:8000" splits
    // into "[::1]" and ":8000".
    std::size_t hostEnd = rest.starts_with('[') ? rest.find(']') : rest.find(':');
    if (rest.starts_with('[') && hostEnd != std::string_view::npos) ++hostEnd;
    std::string_view host = rest.substr(0, hostEnd);
    std::string_view after = hostEnd == std::string_view::npos ? "" : rest.substr(hostEnd);
    if (!isHost(host)) return false;
    if (after.empty()) return true;
    std::string_view port = after.substr(1);
    // Text straight after a bracket, as in "[::1]x", fails the colon test, and a lone ":" fails as
    // an empty port.
    return after.front() == ':' && port.size() <= 5 && allOf(port, digit);
}

}  // namespace

std::optional<std::string> CorsPolicy::check(const std::vector<std::string>& origins) {
    for (const std::string& o : origins) {
        if (o == "*" || o == "null")
            return "\"" + o +
                   "\" is not allowed as an origin: name each page's origin, such as "
                   "https://game.example.org";
        if (!isOrigin(o))
            return "\"" + o +
                   "\" is not an origin: expected http(s)://HOST or http(s)://HOST:PORT in "
                   "lower case, with nothing after it";
        // The colon in the suffix keeps a port such as 8080, which also ends in 80, from matching.
        bool ownPort = (o.starts_with("http://") && o.ends_with(":80")) ||
                       (o.starts_with("https://") && o.ends_with(":443"));
        if (ownPort)
            return "\"" + o +
                   "\" names the scheme's own port, which a browser leaves out: drop the port";
    }
    return std::nullopt;
}

bool CorsPolicy::allows(std::string_view origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace qv::server
