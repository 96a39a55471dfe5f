#pragma once
#include <cstdint>
#include <string_view>

namespace qv {

// The game names its pictures and sounds by constants of these types (see src/art and
// src/music), so a misspelt one fails to compile. The engine never looks inside: `index` picks
// the content's entry in the table the game registers, `name` is what the trace, the scene dump
// and the log show.
struct PictureId {
    std::uint16_t index = 0;
    std::string_view name;
    constexpr bool operator==(const PictureId& o) const { return index == o.index; }
};

struct ClipId {
    std::uint16_t index = 0;
    std::string_view name;
    constexpr bool operator==(const ClipId& o) const { return index == o.index; }
};

// No picture: the sprite draws nothing of its own.
inline constexpr PictureId kNoPicture{0, ""};

}  // namespace qv
