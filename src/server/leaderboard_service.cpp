#include "server/leaderboard_service.hpp"

#include <chrono>
#include <variant>

namespace qv::server {

using nlohmann::json;

namespace {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ApiAnswer tooManyFromAddress() {
    return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
}

// The signed-in player of a request, or the error that refuses it.
std::variant<std::string, ApiAnswer> authenticate(const TokenSigner& signer, RateLimiter& limiter,
                                                  const std::string& authorization) {
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return errorAnswer(401, "missing_token", "sign in first: Authorization: Bearer TOKEN");
    auto checked = signer.check(authorization.substr(prefix.size()), nowSeconds());
    if (auto* problem = std::get_if<TokenSigner::Problem>(&checked)) {
        if (*problem == TokenSigner::Problem::Expired)
            return errorAnswer(401, "expired_token",
                               "the session token has expired; sign in again");
        return errorAnswer(401, "bad_token", "the session token is not valid");
    }
    std::string player = std::get<std::string>(checked);
    if (!limiter.allow("p:" + player))
        return errorAnswer(429, "rate_limited", "too many requests from this player; slow down");
    return player;
}

}  // namespace

LeaderboardService::LeaderboardService(ranking::Store& store, TokenSigner signer,
                                       ServiceLimits limits)
    : requests_(store),
      pageStore_(&store),
      signer_(std::move(signer)),
      byPlayer_(limits.requestsPerSecond),
      byAddress_(limits.requestsPerSecond),
      pageCacheMs_(limits.pageCacheMs) {}

ApiAnswer LeaderboardService::signIn(const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto signedIn = requests_.signIn(body);
    if (auto* a = std::get_if<ApiAnswer>(&signedIn)) return *a;
    const ranking::Player& p = std::get<ranking::Player>(signedIn);
    return {200,
            json{{"player_id", p.playerId}, {"token", signer_.issue(p.playerId, nowSeconds())}}};
}

ApiAnswer LeaderboardService::updateStatistic(const std::string& authorization,
                                              const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    return requests_.updateStatistic(std::get<std::string>(who), body);
}

ApiAnswer LeaderboardService::leaderboard(const std::string& authorization,
                                          const std::multimap<std::string, std::string>& query,
                                          const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    // Reading needs no sign-in; a token that is sent must still be good, and brings the
    // player's own place on the board (also beyond the page).
    std::string caller;
    if (!authorization.empty()) {
        auto who = authenticate(signer_, byPlayer_, authorization);
        if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
        caller = std::get<std::string>(who);
    }
    auto asked = ranking::BoardRequests::pageQuery(query);
    if (auto* a = std::get_if<ApiAnswer>(&asked)) return *a;
    const ranking::PageQuery& q = std::get<ranking::PageQuery>(asked);
    std::string cacheKey =
        q.statistic + "\n" + std::to_string(q.start) + "\n" + std::to_string(q.max);
    auto now = std::chrono::steady_clock::now();
    // A signed-in reader's page says where that player stands: never from the cache.
    if (pageCacheMs_ > 0 && caller.empty()) {
        std::lock_guard lock(cacheMutex_);
        auto it = pages_.find(cacheKey);
        if (it != pages_.end() && now - it->second.at < std::chrono::milliseconds(pageCacheMs_))
            return {200, {}, it->second.text};
    }
    json body = requests_.page(*pageStore_, q, caller);
    if (pageCacheMs_ > 0 && caller.empty()) {
        std::lock_guard lock(cacheMutex_);
        if (pages_.size() > 10000) pages_.clear();  // pages nobody asks for again
        pages_[cacheKey] = {now, body.dump()};
    }
    return {200, std::move(body)};
}

ApiAnswer LeaderboardService::setDisplayName(const std::string& authorization,
                                             const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    return requests_.setDisplayName(std::get<std::string>(who), body);
}

ApiAnswer LeaderboardService::submission(const std::string& authorization, const std::string& id,
                                         const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    return requests_.submission(std::get<std::string>(who), id);
}

ApiAnswer LeaderboardService::health() {
    return requests_.health();
}

}  // namespace qv::server
