#include "platform/sdl/text/ellipsis_cut.hpp"

#include <hb.h>

namespace qv::sdl {
namespace {

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The character starting at `at` and where the next one starts. A byte that starts no valid
// sequence is a character of its own, as the rasterizer draws it as one.
char32_t decode(std::string_view s, std::size_t at, std::size_t& next) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    next = at + 1;
    if (length <= 1) return length == 1 ? lead : 0xFFFD;
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (at + std::size_t(k) >= s.size() ||
            !continuation(static_cast<unsigned char>(s[at + std::size_t(k)])))
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[at + std::size_t(k)]) & 0x3F);
        next = at + std::size_t(k) + 1;
    }
    return c;
}

bool joiner(char32_t c) {
    return c == 0x200C || c == 0x200D;
}

// Belongs to the character before it: a mark (Thai vowels above and below, Devanagari vowel
// signs, Arabic vowel marks), a joiner, a variation selector, an emoji's skin tone or tag.
bool clingsToPrevious(char32_t c) {
    if (joiner(c) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F))
        return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// Joins the character after it into one: a cut right after it would leave half a conjunct.
bool bindsNext(char32_t c) {
    return joiner(c) || hb_unicode_combining_class(hb_unicode_funcs_get_default(), c) ==
                            HB_UNICODE_COMBINING_CLASS_VIRAMA;
}

}  // namespace

void cutPoints(std::string_view utf8, std::vector<std::size_t>& points) {
    points.clear();
    if (utf8.empty()) return;
    std::size_t next = 0;
    char32_t previous = decode(utf8, 0, next);
    for (std::size_t at = next; at < utf8.size(); at = next) {
        const char32_t c = decode(utf8, at, next);
        if (!clingsToPrevious(c) && !bindsNext(previous)) points.push_back(at);
        previous = c;
    }
}

std::string cutWithEllipsis(std::string_view utf8, int maxWidth,
                            const std::function<int(std::string_view)>& width) {
    std::vector<std::size_t> points;
    cutPoints(utf8, points);
    std::string candidate;
    auto shortened = [&](std::size_t end) -> const std::string& {
        std::string_view start = utf8.substr(0, end);
        while (!start.empty() && start.back() == ' ') start.remove_suffix(1);
        candidate.assign(start);
        candidate += kEllipsis;
        return candidate;
    };
    // A longer start is never narrower (shaping may move a few pixels, never a letter), so
    // the longest that fits is found by halving: a handful of measurements for any name.
    std::size_t fits = 0, tooWide = points.size() + 1;  // counts of cut points
    while (tooWide - fits > 1) {
        const std::size_t mid = (fits + tooWide) / 2;
        if (width(shortened(points[mid - 1])) <= maxWidth)
            fits = mid;
        else
            tooWide = mid;
    }
    if (fits > 0) return shortened(points[fits - 1]);
    std::string alone(kEllipsis);
    return width(alone) <= maxWidth ? alone : std::string();
}

}  // namespace qv::sdl
