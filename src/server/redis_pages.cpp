// Leaderboard pages from Redis: one ZREVRANGE a page, with every display name and each board's
// total held here and refreshed when Redis reports a change.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "server/redis_change_feed.hpp"
#include "server/redis_connection.hpp"
#include "server/redis_keys.hpp"

namespace qv::server {

using namespace redis;
using ranking::BoardEntry;
using ranking::StoreUnavailable;

void RedisStore::refreshNames(Connection& c, std::int64_t version) {
    // After a failure (a restart, a fail-over) the count may stand for another history: the
    // names are read again whole.
    auto current = [&] {
        return namesLoaded_ && namesGeneration_ == c.generation && version >= namesVersion_;
    };
    {
        std::shared_lock lock(namesMutex_);
        if (current() && version == namesVersion_) return;
    }
    std::unique_lock lock(namesMutex_);
    if (current() && version == namesVersion_) return;
    if (!current()) {
        // In slices, so a board of a million names never holds Redis up for long. A change made
        // meanwhile has a larger version than `version`: the next page reads it.
        std::unordered_map<std::string, std::string> all;
        std::string cursor = "0";
        for (int slices = 0; slices < 1000000; ++slices) {
            Reply slice = c.run({"HSCAN", kNames, cursor, "COUNT", "1000"});
            if (slice->type != REDIS_REPLY_ARRAY || slice->elements != 2)
                throw StoreUnavailable("redis: HSCAN answered out of shape");
            cursor = str(slice->element[0]);
            const redisReply* fields = slice->element[1];
            for (std::size_t i = 0; i + 1 < fields->elements; i += 2)
                all[str(fields->element[i])] = str(fields->element[i + 1]);
            if (cursor == "0") break;
        }
        names_ = std::move(all);
        namesVersion_ = version;
        namesGeneration_ = c.generation;
        namesLoaded_ = true;
        return;
    }
    // Those changed after the version held here ("(" makes the bound exclusive).
    std::string after = std::to_string(namesVersion_);
    after.insert(after.begin(), '(');
    Reply changed = c.run({"ZRANGEBYSCORE", kNamesChanged, after, "+inf", "WITHSCORES"});
    std::vector<std::string> ids{"HMGET", kNames};
    std::int64_t newest = version;
    for (std::size_t i = 0; i + 1 < changed->elements; i += 2) {
        ids.push_back(str(changed->element[i]));
        newest = std::max<std::int64_t>(newest, std::atoll(str(changed->element[i + 1]).c_str()));
    }
    if (ids.size() > 2) {
        Reply found = c.run(ids);
        for (std::size_t i = 2; i < ids.size() && i - 2 < found->elements; ++i) {
            const redisReply* name = found->element[i - 2];
            if (name->type == REDIS_REPLY_STRING)
                names_[ids[i]] = str(name);
            else
                names_.erase(ids[i]);
        }
    }
    namesVersion_ = newest;
}

redisContext* RedisStore::openForFeed() {
    try {
        const RedisAddress at = options_.readOnly ? options_.server : primaries().front();
        timeval timeout{0, 500000};
        redisContext* c = redisConnectWithTimeout(at.host.c_str(), at.port, timeout);
        if (!c || c->err) {
            if (c) redisFree(c);
            return nullptr;
        }
        redisSetTimeout(c, kCommandTimeout);
        if (!options_.password.empty()) {
            auto* r = static_cast<redisReply*>(
                redisCommand(c, "AUTH %b", options_.password.data(), options_.password.size()));
            bool refused = !r || r->type == REDIS_REPLY_ERROR;
            if (r) freeReplyObject(r);
            if (refused) {
                redisFree(c);
                return nullptr;
            }
        }
        return c;
    } catch (const StoreUnavailable&) {
        return nullptr;  // no Sentinel named the primary: the feed tries again
    }
}

RedisChangeFeed& RedisStore::feed() {
    // Once started, a page's look at it costs one atomic read.
    std::call_once(feedStarted_, [this] {
        feed_ = std::make_unique<RedisChangeFeed>([this] { return openForFeed(); }, kNamesVersion,
                                                  "qv:board:");
    });
    return *feed_;
}

BoardPage RedisStore::page(const std::string& statistic, std::int64_t start, int max) {
    return pageReads_.read(std::tuple(statistic, start, max),
                           [&] { return readPage(statistic, start, max); });
}

BoardPage RedisStore::readPage(const std::string& statistic, std::int64_t start, int max) {
    RedisChangeFeed& changes = feed();
    QV_LEASE(c);
    BoardPage page;
    const std::string key = boardKey(statistic);
    // Taken before Redis is asked: a change made while it answers counts as after.
    const RedisChangeFeed::Mark boardsNow = changes.boards(), namesNow = changes.names();
    std::optional<std::int64_t> total;
    bool namesKnown = false;
    {
        std::shared_lock lock(namesMutex_);
        if (auto t = totals_.find(key);
            t != totals_.end() && changes.unchangedSince(t->second.second, false))
            total = t->second.first;
        namesKnown = namesLoaded_ && namesGeneration_ == c->generation &&
                     changes.unchangedSince(namesMark_, true);
    }
    // One round trip: the page, and what the changes Redis reported leave unknown here (the
    // board's total, whether a name changed). Mostly neither: a page costs Redis one ZREVRANGE.
    if (!total) redisAppendCommand(c->c, "ZCARD %b", key.data(), key.size());
    std::string from = std::to_string(start), to = std::to_string(start + max - 1);
    redisAppendCommand(c->c, "ZREVRANGE %b %b %b WITHSCORES", key.data(), key.size(), from.data(),
                       from.size(), to.data(), to.size());
    if (!namesKnown) redisAppendCommand(c->c, "GET %s", kNamesVersion);
    Reply count = total ? nullptr : nextReply(c->c);
    Reply range = total || count ? nextReply(c->c) : nullptr;
    Reply version = range && !namesKnown ? nextReply(c->c) : nullptr;
    if (!range || (!namesKnown && !version)) {
        c->broken = true;
        throw StoreUnavailable(std::string("redis: ") +
                               (c->c->errstr[0] ? c->c->errstr : "no answer"));
    }
    if ((count && count->type != REDIS_REPLY_INTEGER) || range->type != REDIS_REPLY_ARRAY ||
        (version && version->type != REDIS_REPLY_STRING && version->type != REDIS_REPLY_NIL)) {
        c->broken = true;  // out of step with its answers: not worth reading on
        throw StoreUnavailable("redis: " + str(count.get()) + str(range.get()) +
                               str(version.get()));
    }
    if (count) {
        total = count->integer;
        std::unique_lock lock(namesMutex_);
        totals_[key] = {count->integer, boardsNow};
    }
    if (version) {
        const std::int64_t v = std::atoll(str(version.get()).c_str());
        refreshNames(*c, v);
        std::unique_lock lock(namesMutex_);
        if (namesVersion_ >= v) namesMark_ = namesNow;
    }
    page.total = *total;
    std::size_t n = range->elements / 2;
    std::shared_lock lock(namesMutex_);
    for (std::size_t i = 0; i < n; ++i) {
        std::string id = str(range->element[2 * i]);
        BoardEntry e{start + std::int64_t(i), id, {}, valueOfScore(str(range->element[2 * i + 1]))};
        if (auto name = names_.find(id); name != names_.end()) e.displayName = name->second;
        page.entries.push_back(std::move(e));
    }
    return page;
}

}  // namespace qv::server
