#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A ticket for one game, handed out by the leaderboard service before the game is played:
// "ID.PLAYER.SEED.ISSUED.MAC". ID names the ticket (16 hexadecimal digits), PLAYER the player it
// was made for, SEED the random seed the game starts from (chosen by the service), ISSUED when
// it was made (seconds since 1970 UTC), and MAC is the service's signature over the rest (64
// hexadecimal digits), which only the service can check. A game played with a ticket starts
// its scene from the ticket's seed, its recording names the ticket, and the service takes one
// score per ticket, within its lifetime.
struct GameTicket {
    std::string id;
    std::string playerId;
    std::uint64_t seed = 0;
    std::int64_t issuedAt = 0;
    std::string mac;
    std::string text;  // the whole ticket, as it travels

    std::int64_t expiresAt() const;
};

// A ticket is good for 30 days after it was made: long enough for a game played offline to
// reach the service later.
inline constexpr std::int64_t kTicketLifetimeSeconds = 30 * 86400;
// The longest text a ticket can have.
inline constexpr std::size_t kMaxTicketBytes = 160;

// The fields of a ticket's text; none when it is not shaped like a ticket. The signature is
// not checked here.
std::optional<GameTicket> readTicketFields(std::string_view text);

}  // namespace qv
