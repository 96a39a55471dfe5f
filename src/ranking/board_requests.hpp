#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "ranking/store.hpp"

namespace qv::ranking {

// An answer of the leaderboard: an HTTP status and a JSON body. Errors carry
// {"error": CODE, "message": TEXT}, one code for each way a request can fail.
struct ApiAnswer {
    ApiAnswer(int status = 200, nlohmann::json body = {}, std::string text = {})
        : status(status), body(std::move(body)), text(std::move(text)) {}
    int status;
    nlohmann::json body;
    std::string text;  // the body already written out, when it came from the page cache
};

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message);

// The one statistic the game writes.
inline constexpr const char* kHighScore = "High Score";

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

    // The player of a sign-in body (a new custom id makes one), or the answer that refuses it.
    std::variant<Player, ApiAnswer> signIn(const std::string& body);
    // Queues a value above the player's best for verification, with its recording.
    ApiAnswer updateStatistic(const std::string& playerId, const std::string& body);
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
