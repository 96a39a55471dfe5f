#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::ranking {

// The most user-perceived characters (grapheme clusters) a display name holds: "e" with a
// combining accent is one, so is a flag or a Devanagari syllable.
inline constexpr std::size_t kMaxDisplayNameCharacters = 25;

// A typed name as it is kept: in Unicode normal form C, without white space around it. Text
// that is not valid UTF-8 comes back as it is (displayNameProblem refuses it).
std::string normalizedDisplayName(std::string_view typed);

// Why a display name is refused ("holds a control character"), or nothing when it is good: valid
// UTF-8 (no overlong forms, no surrogates) of 0 to 25 grapheme clusters, with no control character
// (C0, DEL, C1), no bidirectional control (a right-to-left override would turn the rows around it),
// no byte order mark, not made only of characters that show nothing (zero-width spaces and
// joiners), and not shaped like a player id (16 hexadecimal digits), so no row can pass for another
// player's. The empty name is good: it removes the name.
std::optional<std::string> displayNameProblem(std::string_view name);

// A stored name as a row shows it. Names kept before these rules are not changed in the
// store; what they hold that the rules refuse is left out here (cut after 25 clusters), and
// a name with nothing left to show is none.
std::optional<std::string> shownDisplayName(std::string_view stored);

// The first `limit` grapheme clusters of `text` (all of it when it has no more): a name field
// stops typing there, never inside a cluster. Text that is not valid UTF-8 is cut at whole
// code points instead.
std::string firstCharacters(std::string_view text, std::size_t limit);

}  // namespace qv::ranking
