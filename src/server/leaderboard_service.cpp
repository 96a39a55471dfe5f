/*
 * Answers the service's calls: signing in, issuing game tickets, taking scores, serving board
 * pages, renaming players and looking up submissions. A call charges the client's address first,
 * then checks the session token where one is needed, and only then hands the body or query to
 * requests_, whose errors pass back unchanged. Board pages read without a token are kept as
 * finished JSON in pages_, under cacheMutex_. leaderboardFromMemory() serves them without touching
 * the store and returns nothing when leaderboard() must do the work. Both lead to readPage(),
 * which reads a page and puts it in the cache.
 */
#include "server/leaderboard_service.hpp"

#include <chrono>
#include <variant>

#include "server/digest.hpp"

namespace qv::server {

using nlohmann::json;

// Wall-clock time, which can jump when the system's clock is set. Page ages are measured with
// steady_clock instead, so such a jump neither expires nor revives a cached page.
std::int64_t systemUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

ApiAnswer tooManyFromAddress() {
    return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
}

// The signed-in player of a request, or the error that refuses it.
std::variant<std::string, ApiAnswer> authenticate(const TokenSigner& signer, RateLimiter& limiter,
                                                  const std::string& authorization,
                                                  std::int64_t nowSeconds) {
    // The match is exact, including case and the one space: "bearer abc" is answered as
    // missing_token, not bad_token.
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return errorAnswer(401, "missing_token", "sign in first: Authorization: Bearer TOKEN");
    auto checked = signer.check(authorization.substr(prefix.size()), nowSeconds);
    if (auto* problem = std::get_if<TokenSigner::Problem>(&checked)) {
        if (*problem == TokenSigner::Problem::Expired)
            return errorAnswer(401, "expired_token",
                               "the session token has expired; sign in again");
        return errorAnswer(401, "bad_token", "the session token is not valid");
    }
    // The player's allowance is charged only once the token has proved good, so requests with a
    // forged token cannot use up somebody else's.
    std::string player = std::get<std::string>(checked);
    if (!limiter.allow("p:" + player))
        return errorAnswer(429, "rate_limited", "too many requests from this player; slow down");
    return player;
}

}  // namespace

// The store must outlive the service, since pageStore_ keeps its address. Players and addresses
// get the same rate but are counted apart, so one request with a token is charged to both.
LeaderboardService::LeaderboardService(ranking::Store& store, TokenSigner signer,
                                       ServiceLimits limits, std::string_view secret,
                                       UnixClock clock)
    : requests_(store),
      store_(store),
      pageStore_(&store),
      signer_(std::move(signer)),
      tickets_(secret),
      clock_(std::move(clock)),
      maxQueued_(limits.maxQueued),
      allowFastGames_(limits.allowFastGames),
      byPlayer_(limits.requestsPerSecond),
      byAddress_(limits.requestsPerSecond),
      pageCacheMs_(limits.pageCacheMs) {}

ApiAnswer LeaderboardService::signIn(const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    // The store keeps only a digest of each secret: a copy of the store signs nobody in.
    auto signedIn =
        requests_.signIn(body, [](const std::string& secret) { return sha256Hex(secret); });
    if (auto* a = std::get_if<ApiAnswer>(&signedIn)) return *a;
    const ranking::Player& p = std::get<ranking::Player>(signedIn);
    return {200, json{{"player_id", p.playerId}, {"token", signer_.issue(p.playerId, clock_())}}};
}

ApiAnswer LeaderboardService::newGame(const std::string& authorization, const std::string& body,
                                      const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization, clock_());
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    // The request asks for nothing: an empty body or an empty object.
    if (!body.empty()) {
        // With exceptions turned off, broken JSON comes back as a discarded value and is refused
        // along with arrays, numbers and the like.
        json j = json::parse(body, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return errorAnswer(400, "bad_json", "the body must be empty or a JSON object");
        if (!j.empty())
            return errorAnswer(400, "unknown_field", "unknown field \"" + j.begin().key() + "\"");
    }
    const std::string& player = std::get<std::string>(who);
    // A token can still verify when the store has no such player; without this look-up a ticket
    // would be issued to nobody.
    if (!store_.player(player))
        return errorAnswer(401, "bad_token", "the session token names no player");
    // Nothing is stored: the ticket's signature says it is the service's, and its one use is
    // kept when a score comes with it.
    GameTicket t = tickets_.issue(player, clock_());
    return {200, json{{"ticket", t.text},
                      {"ticket_id", t.id},
                      // As text: a page's JavaScript reads numbers above 2^53 wrong.
                      {"seed", std::to_string(t.seed)},
                      {"issued", t.issuedAt},
                      {"expires", t.expiresAt()}}};
}

ApiAnswer LeaderboardService::updateStatistic(const std::string& authorization,
                                              const std::string& body, const std::string& address) {
    // Read once, so the token, the ticket and the arrival time are all judged at the same second.
    const std::int64_t now = clock_();
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization, now);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    const std::string& player = std::get<std::string>(who);
    ranking::ServiceIntake intake;
    intake.arrivedAt = now;
    intake.allowFastGames = allowFastGames_;
    intake.maxQueued = maxQueued_;
    // This lambda refers to `player` and `now` on this call's stack, so the intake must not be
    // used after updateStatistic() returns.
    intake.checkTicket = [&](const std::string& text) -> std::variant<GameTicket, ApiAnswer> {
        auto checked = tickets_.check(text, player, now);
        if (auto* t = std::get_if<GameTicket>(&checked)) return *t;
        switch (std::get<TicketSigner::Problem>(checked)) {
            case TicketSigner::Problem::Foreign:
                return errorAnswer(403, "foreign_ticket", "the ticket was made for another player");
            case TicketSigner::Problem::Expired:
                return errorAnswer(403, "expired_ticket",
                                   "the ticket is more than 30 days old; play with a new one");
            case TicketSigner::Problem::Bad:
                break;
        }
        return errorAnswer(403, "bad_ticket", "the ticket is not one this service made");
    };
    return requests_.updateStatistic(player, body, &intake);
}

ApiAnswer LeaderboardService::leaderboard(const std::string& authorization,
                                          const std::multimap<std::string, std::string>& query,
                                          const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    // Reading needs no sign-in; a token that is sent must still be good, and brings the
    // player's own place on the board (also beyond the page).
    std::string caller;
    if (!authorization.empty()) {
        auto who = authenticate(signer_, byPlayer_, authorization, clock_());
        if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
        caller = std::get<std::string>(who);
    }
    auto asked = ranking::BoardRequests::pageQuery(query);
    if (auto* a = std::get_if<ApiAnswer>(&asked)) return *a;
    const ranking::PageQuery& q = std::get<ranking::PageQuery>(asked);
    // leaderboardFromMemory() must build this key in the same way, or it would never find these
    // pages. The line breaks keep the numbers apart: start 1 with max 10 and start 11 with max 0
    // would otherwise both end in "110".
    std::string cacheKey =
        q.statistic + "\n" + std::to_string(q.start) + "\n" + std::to_string(q.max);
    // A signed-in reader's page says where that player stands: never shared with another.
    if (!caller.empty()) return {200, requests_.page(*pageStore_, q, caller)};
    auto now = std::chrono::steady_clock::now();
    if (pageCacheMs_ > 0) {
        // Readers share this lock, and it is let go before readPage(), which takes the same mutex
        // exclusively and would otherwise wait for its own caller.
        std::shared_lock lock(cacheMutex_);
        auto it = pages_.find(cacheKey);
        if (it != pages_.end() && now - it->second.at < std::chrono::milliseconds(pageCacheMs_))
            return {200, {}, it->second.text};
    }
    return {200, {}, readPage(cacheKey, q)};
}

std::shared_ptr<const std::string> LeaderboardService::readPage(const std::string& key,
                                                                const ranking::PageQuery& q) {
    // Readers of one page at one moment share its next read and its JSON, written out once:
    // building the rows and their names costs more than the read itself.
    return pageReads_.read(key, [&] {
        // The page's time is when its read began: it is never older than that.
        auto now = std::chrono::steady_clock::now();
        // Read and written out before the lock is taken, so readers of other pages don't wait for
        // the store. If the read throws, the cache keeps what it had.
        auto written =
            std::make_shared<const std::string>(requests_.page(*pageStore_, q, {}).dump());
        if (pageCacheMs_ > 0) {
            std::unique_lock lock(cacheMutex_);
            if (pages_.size() > 10000) pages_.clear();  // pages nobody asks for again
            pages_[key] = {now, written};
        }
        return written;
    });
}

// Returning nothing means leaderboard() must answer, also for a bad query, whose error is worded
// there. When `refresh` is filled in, the caller has to run it: until then its key stays in
// refreshing_ and no other refresh of that page is offered.
std::optional<ApiAnswer> LeaderboardService::leaderboardFromMemory(
    const std::string& authorization, const std::multimap<std::string, std::string>& query,
    const std::string& address, std::function<void()>* refresh) {
    if (pageCacheMs_ <= 0 || !authorization.empty()) return std::nullopt;
    auto asked = ranking::BoardRequests::pageQuery(query);
    if (std::holds_alternative<ApiAnswer>(asked)) return std::nullopt;
    const ranking::PageQuery& q = std::get<ranking::PageQuery>(asked);
    std::string cacheKey =
        q.statistic + "\n" + std::to_string(q.start) + "\n" + std::to_string(q.max);
    std::shared_ptr<const std::string> text;
    std::chrono::steady_clock::duration age;
    {
        std::shared_lock lock(cacheMutex_);
        auto it = pages_.find(cacheKey);
        if (it == pages_.end()) return std::nullopt;
        age = std::chrono::steady_clock::now() - it->second.at;
        if (age >= std::chrono::milliseconds(pageCacheMs_)) return std::nullopt;
        // Sharing ownership keeps the text alive after the lock is released, even if the page is
        // replaced or the cache cleared while it is being sent.
        text = it->second.text;
    }
    // Charged only now that an answer is certain; earlier, a request passed on to leaderboard()
    // would be charged twice.
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    // With pageCacheMs_ at 1000, a page aged 0 to 499 ms is just served, one aged 500 to 999 ms is
    // served and also read again, and from 1000 ms on it has already been turned away above.
    if (refresh && age >= std::chrono::milliseconds(pageCacheMs_) / 2) {
        std::lock_guard lock(refreshMutex_);
        // Only the first reader to insert the key gets the work; others arriving meanwhile are
        // served the same page without it.
        if (refreshing_.insert(cacheKey).second)
            *refresh = [this, cacheKey, q] {
                try {
                    readPage(cacheKey, q);
                } catch (const std::exception&) {
                    // The store is away (and says so in the log): the page ages out, and its
                    // next reader waits for the store and is told.
                }
                // Reached after a failed read too, so a later reader can try the refresh again.
                std::lock_guard done(refreshMutex_);
                refreshing_.erase(cacheKey);
            };
    }
    return ApiAnswer{200, {}, std::move(text)};
}

// Whose name changes is decided by the token, which supplies the player passed on with the body.
ApiAnswer LeaderboardService::setDisplayName(const std::string& authorization,
                                             const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization, clock_());
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    return requests_.setDisplayName(std::get<std::string>(who), body);
}

ApiAnswer LeaderboardService::submission(const std::string& authorization, const std::string& id,
                                         const std::string& address) {
    if (!byAddress_.allow(address)) return tooManyFromAddress();
    auto who = authenticate(signer_, byPlayer_, authorization, clock_());
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    return requests_.submission(std::get<std::string>(who), id);
}

// Takes no token and charges no allowance, so frequent probes are not turned away with a 401 or
// 429 from here.
ApiAnswer LeaderboardService::health() {
    return requests_.health();
}

}  // namespace qv::server
