#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "platform/backend/game_ticket.hpp"
#include "ranking/store.hpp"

namespace qv::ranking {

// An answer of the leaderboard: an HTTP status and a JSON body. Errors carry
// {"error": CODE, "message": TEXT}, one code for each way a request can fail.
struct ApiAnswer {
    ApiAnswer(int status = 200, nlohmann::json body = {},
              std::shared_ptr<const std::string> text = {})
        : status(status), body(std::move(body)), text(std::move(text)) {}
    int status;
    nlohmann::json body;
    // The body already written out, when it is a page held in memory: every reader of it sends
    // the same text, none copies it.
    std::shared_ptr<const std::string> text;
};

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message);

// The one statistic the game writes.
inline constexpr const char* kHighScore = "High Score";

// How the service takes a statistic update in; the game's own leaderboard takes its one
// install's games without any of it.
struct ServiceIntake {
    // The submission's ticket as its issuer checks it (its signature, its player, its
    // lifetime): the ticket, or the answer that refuses it.
    std::function<std::variant<GameTicket, ApiAnswer>(const std::string& text)> checkTicket;
    // When the submission arrived, seconds since 1970 by the service's clock.
    std::int64_t arrivedAt = 0;
    // Tests and simulations: a game need not have taken its own length since its ticket.
    bool allowFastGames = false;
    // How many submissions may wait for verification at once (0: no bound).
    std::int64_t maxQueued = 0;
};

// The one-way digest a store keeps of an install secret (the service's SHA-256).
using SecretDigest = std::function<std::string(const std::string& secret)>;

// A leaderboard page as asked for, checked.
struct PageQuery {
    std::string statistic;
    std::int64_t start = 0;
    int max = 100;
};

// The leaderboard's requests, checked and answered the same way for the service and for the
// game's own leaderboard. A request comes with its player already known: the service checks
// the session token (and its rate limits) first, the game's own leaderboard has one player.
// Every request is checked whole before anything changes: a refused request changes nothing.
// Any call may throw StoreUnavailable.
class BoardRequests {
  public:
    explicit BoardRequests(Store& store) : store_(store) {}

    // The player of a sign-in body (`{"install_secret": ..., "previous_id": ...}`; a new secret
    // makes one, or takes over the player of an install from before secrets), or the answer
    // that refuses it.
    std::variant<Player, ApiAnswer> signIn(const std::string& body, const SecretDigest& digest);
    // Queues a value above the player's best for verification, with its recording. With an
    // intake (the service), the update names its ticket and everything that can be checked
    // without playing the game is checked first; without one (the game's own leaderboard), the
    // recording's install is the player's.
    ApiAnswer updateStatistic(const std::string& playerId, const std::string& body,
                              const ServiceIntake* intake = nullptr);
    static std::variant<PageQuery, ApiAnswer> pageQuery(
        const std::multimap<std::string, std::string>& query);
    // The page's body from `from` (the store, or a replica of it); with a signed-in `caller`
    // it also says where that player stands.
    nlohmann::json page(Store& from, const PageQuery& query, const std::string& caller);
    ApiAnswer setDisplayName(const std::string& playerId, const std::string& body);
    // A submission of `playerId` (another player's is as unknown as one that never was).
    ApiAnswer submission(const std::string& playerId, const std::string& id);
    ApiAnswer health();

  private:
    Store& store_;
};

}  // namespace qv::ranking
