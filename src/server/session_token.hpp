#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace qv::server {

// Session tokens: "PLAYER.EXPIRY.MAC", the MAC an HMAC-SHA256 of "PLAYER.EXPIRY" with the
// server's secret, so any server holding the same secret checks a token without asking the
// store. The secret never leaves this class.
class TokenSigner {
  public:
    // The secret must be at least 32 bytes; there is no built-in one.
    static std::variant<TokenSigner, std::string> make(std::string secret, std::int64_t ttlSeconds);
    std::string issue(const std::string& playerId, std::int64_t nowSeconds) const;
    enum class Problem { Bad, Expired };
    // The player id of a good token.
    std::variant<std::string, Problem> check(const std::string& token,
                                             std::int64_t nowSeconds) const;

  private:
    TokenSigner(std::string secret, std::int64_t ttl) : secret_(std::move(secret)), ttl_(ttl) {}
    std::string mac(const std::string& payload) const;
    std::string secret_;
    std::int64_t ttl_;
};

inline constexpr std::size_t kMinSecretBytes = 32;

// Reads the secret from a file (its whole content, without a final line break) or from an
// environment variable's value; an error text when it is missing or shorter than 32 bytes.
std::variant<std::string, std::string> loadSecret(const std::string& file, const char* envValue);

}  // namespace qv::server
