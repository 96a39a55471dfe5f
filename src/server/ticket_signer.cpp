/*
 * Writes a ticket as its id, player, seed and issue time joined by dots, followed by an HMAC over
 * exactly that text. check() parses the text back into fields and recomputes the HMAC from them,
 * so both directions depend on payloadOf().
 */
#include "server/ticket_signer.hpp"

#include "server/digest.hpp"

namespace qv::server {

namespace {

std::string payloadOf(const GameTicket& t) {
    return t.id + "." + t.playerId + "." + std::to_string(t.seed) + "." +
           std::to_string(t.issuedAt);
}

// Padded to 16 digits: 255 gives 00000000000000FF.
std::string idText(std::uint64_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string id(16, '0');
    for (int i = 15; i >= 0; --i, n >>= 4) id[std::size_t(i)] = digits[n & 15];
    return id;
}

}  // namespace

TicketSigner::TicketSigner(std::string_view secret)
    : key_(hmacSha256Hex(secret, "quorvane game tickets")) {}

std::string TicketSigner::mac(const GameTicket& t) const {
    return hmacSha256Hex(key_, payloadOf(t));
}

GameTicket TicketSigner::issue(const std::string& playerId, std::int64_t nowSeconds) const {
    GameTicket t;
    t.id = idText(randomNumber());
    t.playerId = playerId;
    t.seed = randomNumber();
    t.issuedAt = nowSeconds;
    // Signed once the four payload fields are set, since the text below needs the result.
    t.mac = mac(t);
    t.text = payloadOf(t) + "." + t.mac;
    return t;
}

std::variant<GameTicket, TicketSigner::Problem> TicketSigner::check(std::string_view text,
                                                                    const std::string& playerId,
                                                                    std::int64_t nowSeconds) const {
    std::optional<GameTicket> t = readTicketFields(text);
    // The signature comes first, so Foreign and Expired are reported only for tickets signed with
    // this key.
    if (!t || !sameSecretText(t->mac, mac(*t))) return Problem::Bad;
    if (t->playerId != playerId) return Problem::Foreign;
    if (nowSeconds >= t->expiresAt()) return Problem::Expired;
    return *t;
}

}  // namespace qv::server
