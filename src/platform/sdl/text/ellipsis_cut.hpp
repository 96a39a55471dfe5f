#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sdl {

// U+2026, what a cut text ends with.
inline constexpr std::string_view kEllipsis = "\u2026";

// Byte offsets of `utf8` where a cut leaves whole characters: never before a mark, joiner or
// variation selector that belongs to the character before it, never right after a joiner or a
// virama (which join the letter after them), never inside a UTF-8 sequence. Ascending, from the
// end of the first character; the end of the text is not among them.
void cutPoints(std::string_view utf8, std::vector<std::size_t>& points);

// The longest start of `utf8` ending at a cut point that, without the spaces it ends with and
// with an ellipsis after it, `width` finds at most `maxWidth` wide; the ellipsis alone when no
// start fits, and nothing when not even that does. For a text too wide as a whole.
std::string cutWithEllipsis(std::string_view utf8, int maxWidth,
                            const std::function<int(std::string_view)>& width);

}  // namespace qv::sdl
