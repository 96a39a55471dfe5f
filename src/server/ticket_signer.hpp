#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/backend/game_ticket.hpp"

namespace qv::server {

// Game tickets (platform/backend/game_ticket.hpp) signed with a key of their own, made from the
// server's secret: so every server with the same secret checks a ticket without asking the
// store, and no session token ever reads as a ticket or a ticket as a token.
class TicketSigner {
  public:
    explicit TicketSigner(std::string_view secret);
    // A new ticket for `playerId`, issued at `nowSeconds`, with its id and seed from the
    // kernel's random source.
    GameTicket issue(const std::string& playerId, std::int64_t nowSeconds) const;
    // Bad: not a ticket of this service (a text of another shape, a signature that does not
    // check). Foreign: made for another player. Expired: past its lifetime.
    enum class Problem { Bad, Foreign, Expired };
    std::variant<GameTicket, Problem> check(std::string_view text, const std::string& playerId,
                                            std::int64_t nowSeconds) const;

  private:
    std::string mac(const GameTicket& t) const;
    std::string key_;
};

}  // namespace qv::server
