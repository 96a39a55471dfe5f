/*
 * Picks a store by the prefix of its URL and returns it opened, or a text saying why not. The
 * SQLite branch opens its file directly, while both Redis branches first fill a RedisOptions from
 * the URL and then share openRedis(), which adds the settings that come from StoreOptions. Parse
 * errors come back before any store is constructed. When a log function is given, the opened store
 * is wrapped in a LoggedStore, so callers see the same Store interface either way.
 */
#include "server/store_url.hpp"

#include <charconv>

#include "ranking/sqlite_store.hpp"
#include "server/logged_store.hpp"
#include "server/redis_store.hpp"

namespace qv::server {

namespace {

// "HOST:PORT" or "HOST" (port 6379), into `to`; an error text when it is neither.
std::optional<std::string> readAddress(const std::string& text, RedisAddress& to) {
    to.host = text;
    to.port = 6379;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        to.host = text.substr(0, colon);
        std::string portText = text.substr(colon + 1);
        auto r = std::from_chars(portText.data(), portText.data() + portText.size(), to.port);
        // The number must use up the whole text: "6379x" parses as 6379 but stops at the x, and
        // "host:" has no digits, so both are refused.
        if (r.ec != std::errc() || r.ptr != portText.data() + portText.size() || to.port < 1 ||
            to.port > 65535)
            return "bad port \"" + portText + "\"";
    }
    // Catches an empty text as well as ":6379", where the split leaves nothing before the colon.
    if (to.host.empty()) return std::string("needs a host, as in 127.0.0.1:6379");
    return std::nullopt;
}

std::variant<std::unique_ptr<Store>, std::string> openRedis(RedisOptions redis,
                                                            const StoreOptions& options) {
    redis.reclaimAfterMs = options.reclaimAfterMs;
    redis.password = options.redisPassword;
    redis.minReplicas = options.minReplicas;
    redis.readOnly = options.readOnly;
    redis.primaryMoved = options.failedOver;
    auto store = std::make_unique<RedisStore>(std::move(redis));
    std::string unreachable;
    // Asked before the store is moved into the wrapper. A refusal ends the opening, while a text
    // in `unreachable` does not: it is only passed to the log below.
    if (auto refused = store->refusal(unreachable)) return *refused;
    if (!options.log) return std::unique_ptr<Store>(std::move(store));
    auto logged = std::make_unique<LoggedStore>(std::move(store), options.log);
    // A Redis that is down at the start is waited for, as one that goes down later is: the
    // service answers 503 meanwhile, and the operator reads why.
    if (!unreachable.empty()) logged->failed(unreachable);
    return std::unique_ptr<Store>(std::move(logged));
}

}  // namespace

std::variant<std::unique_ptr<Store>, std::string> openStore(const std::string& url,
                                                            const StoreOptions& options) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) return std::string("sqlite: needs a file, as in sqlite:/var/lib/q.db");
        std::string error;
        auto store =
            ranking::SqliteStore::open(path, error, options.reclaimAfterMs, options.exclusive);
        if (!store) return error;
        if (!options.log) return std::unique_ptr<Store>(std::move(store));
        return std::unique_ptr<Store>(std::make_unique<LoggedStore>(std::move(store), options.log));
    }
    if (url.rfind("redis://", 0) == 0) {
        std::string rest = url.substr(8);
        RedisOptions redis;
        if (auto slash = rest.find('/'); slash != std::string::npos) {
            std::string dbText = rest.substr(slash + 1);
            rest.resize(slash);
            auto r = std::from_chars(dbText.data(), dbText.data() + dbText.size(), redis.db);
            if (!dbText.empty() && (r.ec != std::errc() || r.ptr != dbText.data() + dbText.size()))
                return "redis: bad database number \"" + dbText + "\"";
        }
        if (auto error = readAddress(rest, redis.server)) return "redis: " + *error;
        return openRedis(std::move(redis), options);
    }
    if (url.rfind("redis-sentinel://", 0) == 0) {
        std::string rest = url.substr(17);
        RedisOptions redis;
        auto slash = rest.find('/');
        if (slash == std::string::npos || slash + 1 == rest.size())
            return std::string(
                "redis-sentinel: needs the primary's name, as in "
                "redis-sentinel://10.0.0.1:26379,10.0.0.2:26379/quorvane");
        redis.master = rest.substr(slash + 1);
        rest.resize(slash);
        // The bound is <= so that an empty list or a trailing comma still yields one empty piece,
        // which readAddress() refuses. For "a,b" the pieces start at 0 and 2, and from = 4 ends
        // the loop.
        for (std::size_t from = 0; from <= rest.size();) {
            std::size_t comma = std::min(rest.find(',', from), rest.size());
            RedisAddress sentinel;
            if (auto error = readAddress(rest.substr(from, comma - from), sentinel))
                return "redis-sentinel: " + *error;
            // readAddress() fills in 6379 when no port is given, which is wrong for a sentinel.
            // The colon must lie before this entry's comma: in "a,b:5000" the first colon is at 3,
            // past the comma at 1, so a gets 26379 and b keeps 5000.
            if (rest.find(':', from) == std::string::npos || rest.find(':', from) > comma)
                sentinel.port = 26379;
            redis.sentinels.push_back(sentinel);
            from = comma + 1;
        }
        return openRedis(std::move(redis), options);
    }
    return "unknown store \"" + url +
           "\" (use sqlite:PATH, redis://HOST:PORT or redis-sentinel://HOST:PORT,.../MASTER)";
}

}  // namespace qv::server
