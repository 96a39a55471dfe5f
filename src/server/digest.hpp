#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::server {

// HMAC-SHA256 of `payload` with `key`, as 64 lowercase hexadecimal digits.
std::string hmacSha256Hex(std::string_view key, std::string_view payload);
// SHA-256 of `text`, as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::string_view text);
// Compares two texts in a time that does not depend on where they first differ.
bool sameSecretText(std::string_view a, std::string_view b);
// A number from the kernel's random source (never the game's seeded generator): seeds and
// ticket ids must not be guessable from earlier ones.
std::uint64_t randomNumber();

}  // namespace qv::server
