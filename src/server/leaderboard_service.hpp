#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "ranking/board_requests.hpp"
#include "ranking/store.hpp"
#include "server/rate_limiter.hpp"
#include "server/session_token.hpp"
#include "server/shared_reads.hpp"
#include "server/ticket_signer.hpp"

namespace qv::server {

using ranking::ApiAnswer;
using ranking::errorAnswer;
using ranking::kHighScore;

struct ServiceLimits {
    double requestsPerSecond = 20;  // per player and per address; 0 is no limit
    // How long a leaderboard page may be served from memory before it is read again; 0 reads
    // the store for every request.
    int pageCacheMs = 0;
    // How many submissions may wait for verification at once; past it, 503 until the
    // verifiers catch up (0: no bound).
    std::int64_t maxQueued = kDefaultMaxQueued;
    // For tests and simulations: a game need not have lasted as long as it says since its
    // ticket was issued.
    bool allowFastGames = false;
    static constexpr std::int64_t kDefaultMaxQueued = 2000;
};

// Seconds since 1970 UTC: the system's clock, or one a test sets.
using UnixClock = std::function<std::int64_t()>;
std::int64_t systemUnixSeconds();

// The leaderboard service without its transport, as the HTTP server calls it: the core's
// requests (ranking/board_requests.hpp) behind session tokens, rate limits per player and per
// address, and a cache of leaderboard pages.
class LeaderboardService {
  public:
    // `secret` is the server's (the tickets' key is made from it); `clock` tells the time of
    // each request.
    LeaderboardService(ranking::Store& store, TokenSigner signer, ServiceLimits limits,
                       std::string_view secret, UnixClock clock = systemUnixSeconds);

    // `authorization` is the Authorization header's value ("Bearer TOKEN") or empty.
    ApiAnswer signIn(const std::string& body, const std::string& address);
    // A ticket for the signed-in player's next game.
    ApiAnswer newGame(const std::string& authorization, const std::string& body,
                      const std::string& address);
    ApiAnswer updateStatistic(const std::string& authorization, const std::string& body,
                              const std::string& address);
    ApiAnswer leaderboard(const std::string& authorization,
                          const std::multimap<std::string, std::string>& query,
                          const std::string& address);
    // The same page when the cache holds it for a reader without a token, without waiting on
    // anything; nothing when it takes the store (then leaderboard() answers). A page past half
    // its time in memory is still given, and `refresh` (when set) gets the work that reads it
    // again, once per page at a time, for a thread that may wait on the store: a page read
    // steadily is thus replaced before it ages out, and its readers never wait for the store.
    std::optional<ApiAnswer> leaderboardFromMemory(
        const std::string& authorization, const std::multimap<std::string, std::string>& query,
        const std::string& address, std::function<void()>* refresh = nullptr);
    ApiAnswer setDisplayName(const std::string& authorization, const std::string& body,
                             const std::string& address);
    ApiAnswer submission(const std::string& authorization, const std::string& id,
                         const std::string& address);
    ApiAnswer health();
    // Leaderboard pages come from this store instead (a Redis replica); everything else, and
    // the player's own records, from the primary.
    void setPageStore(ranking::Store& replica) { pageStore_ = &replica; }

  private:
    ranking::BoardRequests requests_;
    ranking::Store& store_;
    ranking::Store* pageStore_;
    TokenSigner signer_;
    TicketSigner tickets_;
    UnixClock clock_;
    std::int64_t maxQueued_;
    bool allowFastGames_;
    RateLimiter byPlayer_, byAddress_;
    int pageCacheMs_;
    struct CachedPage {
        std::chrono::steady_clock::time_point at;
        // Shared, so a reader copies it after letting go of the lock.
        std::shared_ptr<const std::string> text;
    };
    // Every I/O thread reads pages from here at once; only a worker that read the store writes.
    std::shared_mutex cacheMutex_;
    std::unordered_map<std::string, CachedPage> pages_;
    // Pages read and written out for readers without a token, shared by those who ask for the
    // same one at the same moment; with the cache on, each is kept for the next readers.
    std::shared_ptr<const std::string> readPage(const std::string& key,
                                                const ranking::PageQuery& q);
    SharedReads<std::string, std::shared_ptr<const std::string>> pageReads_;
    std::mutex refreshMutex_;
    std::set<std::string> refreshing_;  // pages read again now for the cache
};

}  // namespace qv::server
