/*
 * Signs and checks session tokens and loads the secret behind them. The secret comes from a file
 * or an environment value, and make turns it into a signer or an error text. The signer keeps no
 * record of what it issues: a token holds until the expiry written in it, and the caller supplies
 * the clock for both issue and check.
 */
#include "server/session_token.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "server/digest.hpp"

namespace qv::server {

std::variant<TokenSigner, std::string> TokenSigner::make(std::string secret,
                                                         std::int64_t ttlSeconds) {
    if (secret.size() < kMinSecretBytes)
        return "the secret has " + std::to_string(secret.size()) + " bytes; it needs at least " +
               std::to_string(kMinSecretBytes);
    if (ttlSeconds <= 0) return std::string("the token lifetime must be positive");
    return TokenSigner(std::move(secret), ttlSeconds);
}

std::string TokenSigner::mac(const std::string& payload) const {
    return hmacSha256Hex(secret_, payload);
}

std::string TokenSigner::issue(const std::string& playerId, std::int64_t nowSeconds) const {
    // With a lifetime of 3600, player "p7" at second 1000 gets the payload "p7.4600".
    std::string payload = playerId + "." + std::to_string(nowSeconds + ttl_);
    return payload + "." + mac(payload);
}

std::variant<std::string, TokenSigner::Problem> TokenSigner::check(const std::string& token,
                                                                   std::int64_t nowSeconds) const {
    auto last = token.rfind('.');
    if (last == std::string::npos || token.size() > 256) return Problem::Bad;
    std::string payload = token.substr(0, last), given = token.substr(last + 1);
    std::string expected = mac(payload);
    // The MAC is compared before the payload is parsed, so an expiry is read only from text signed
    // with this secret.
    if (!sameSecretText(given, expected)) return Problem::Bad;
    // Searching from the end lets a player id contain dots: "a.b.4600" splits into "a.b" and
    // "4600".
    auto dot = payload.rfind('.');
    if (dot == std::string::npos) return Problem::Bad;
    std::int64_t expiry = 0;
    const char* b = payload.data() + dot + 1;
    const char* e = payload.data() + payload.size();
    auto r = std::from_chars(b, e, expiry);
    // The number must fill the whole field, so "4600x" and an empty expiry are both Bad.
    if (r.ec != std::errc() || r.ptr != e) return Problem::Bad;
    // The expiry second itself is too late: 4600 passes at 4599 and not at 4600.
    if (nowSeconds >= expiry) return Problem::Expired;
    return payload.substr(0, dot);
}

std::variant<std::string, std::string> loadSecret(const std::string& file, const char* envValue) {
    std::string secret;
    // A named file wins over the environment value, and failing to open it is an error, not a
    // fallback.
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                          "cannot read the secret file " + file);
        std::stringstream all;
        all << in.rdbuf();
        secret = all.str();
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
            secret.pop_back();
    } else if (envValue) {
        secret = envValue;
    } else {
        // Both alternatives are strings, so the index alone tells an error (1) from a secret (0).
        return std::variant<std::string, std::string>(
            std::in_place_index<1>,
            "no secret: give --secret-file FILE or set QUORVANE_SECRET (at least 32 bytes)");
    }
    // Measured after line breaks are stripped from a file: 31 characters and a newline are too
    // short.
    if (secret.size() < kMinSecretBytes)
        return std::variant<std::string, std::string>(
            std::in_place_index<1>, "the secret has " + std::to_string(secret.size()) +
                                        " bytes; it needs at least " +
                                        std::to_string(kMinSecretBytes));
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(secret));
}

}  // namespace qv::server
