#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "ranking/display_name.hpp"

// What the display-name rule judges without Unicode's tables, the same with ICU on the desktop
// and the service and with the browser's own text functions in a page.
namespace qv::ranking::names {

// Most names are printable ASCII with no space at either end: already in normal form C, one
// character a byte.
inline bool plainAscii(std::string_view s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return s.empty() || (s.front() != ' ' && s.back() != ' ');
}

inline bool looksLikePlayerId(std::string_view s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

inline std::string tooLong() {
    return "is longer than " + std::to_string(kMaxDisplayNameCharacters) + " characters";
}

// Text that is not valid UTF-8 cut after `limit` code points (counting lead bytes): a field
// never holds half a character.
inline std::string firstCodePoints(std::string_view text, std::size_t limit) {
    std::size_t chars = 0, i = 0;
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == limit) break;
    return std::string(text.substr(0, i));
}

}  // namespace qv::ranking::names
