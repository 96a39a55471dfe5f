#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::ranking {

inline constexpr std::size_t kMaxDisplayNameCharacters = 25;

// Why a display name is refused, or nothing when it is good: 0 to 25 characters of valid
// UTF-8 (no overlong forms, no surrogates) with no control characters (C0, DEL, C1). The
// empty name is good: it removes the name.
std::optional<std::string> displayNameProblem(std::string_view name);

}  // namespace qv::ranking
