/*
 * Decodes the text of HTTP request targets and makes request text fit for one log line. Path and
 * query are cut apart first and percent-decoded afterwards, through one shared decoder, so an
 * encoded "?", "&" or "=" stays data and splits nothing. The functions keep no state between
 * calls.
 */
#include "server/request_text.hpp"

#include <algorithm>

namespace qv::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must exist, so "%4" at the end stays as it is. "%2F" gives 2 * 16 + 15 = 47,
        // a "/", and the result is not decoded a second time.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

}  // namespace

std::string decodedPath(std::string_view target) {
    return percentDecoded(target.substr(0, target.find('?')), false);
}

std::multimap<std::string, std::string> queryParameters(std::string_view target) {
    std::multimap<std::string, std::string> out;
    auto mark = target.find('?');
    if (mark == std::string_view::npos) return out;
    std::string_view rest = target.substr(mark + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        std::string_view piece = rest.substr(0, rest.find('&'));
        // The last piece has no "&" after it; without the min, the prefix would be one longer than
        // what is left, which is undefined.
        rest.remove_prefix(std::min(rest.size(), piece.size() + 1));
        if (piece.empty()) continue;
        auto eq = piece.find('=');
        std::string_view name = piece.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? "" : piece.substr(eq + 1);
        out.emplace(percentDecoded(name, true), percentDecoded(value, true));
    }
    return out;
}

std::string logSafe(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that a byte from 0x80 up gives a shift of 8 to 15 and not a negative index.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

}  // namespace qv::server
