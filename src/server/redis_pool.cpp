// The pool of connections to the primary: what a new connection checks, stale and broken ones
// dropped instead of reused, and writes that wait for the replicas.
#include <cstring>
#include <mutex>

#include "server/redis_connection.hpp"
#include "server/redis_keys.hpp"

namespace qv::server {

using namespace redis;
using ranking::StoreUnavailable;

std::optional<std::string> evictionProblem(const std::string& info) {
    std::string policy = infoField(info, "maxmemory_policy");
    if (policy.empty() || policy == "noeviction") return std::nullopt;
    return "redis: maxmemory-policy is " + policy +
           ", which lets Redis delete boards, players and queued scores when memory runs "
           "short; set it to noeviction";
}

int RedisStore::replicasNeeded(Connection& c) {
    if (options_.readOnly) return 0;
    if (options_.minReplicas >= 0) return options_.minReplicas;
    // A replica that stalls stays connected: writes then wait for it, and are refused, rather
    // than be answered as done and lost in the fail-over that may follow.
    if (steadyMs() - replicasLookedAtMs_ > 1000) {
        const std::string info = str(c.run({"INFO", "replication"}).get());
        replicasConnected_ = std::atoi(infoField(info, "connected_slaves").c_str());
        replicasLookedAtMs_ = steadyMs();
    }
    return replicasConnected_ > 0 ? 1 : 0;
}

std::unique_ptr<RedisStore::Connection> RedisStore::connect() {
    const std::vector<RedisAddress> candidates = primaries();
    for (std::size_t i = 0;; ++i) {
        try {
            return connectTo(candidates[i]);
        } catch (const StoreUnavailable&) {
            if (i + 1 == candidates.size()) throw;  // the cause met last is the one told
        }
    }
}

std::unique_ptr<RedisStore::Connection> RedisStore::connectTo(const RedisAddress& at) {
    auto conn = std::make_unique<Connection>();
    {
        std::lock_guard lock(mutex_);
        conn->generation = generation_;
    }
    timeval connectTimeout{0, 500000};
    conn->c = redisConnectWithTimeout(at.host.c_str(), at.port, connectTimeout);
    if (!conn->c || conn->c->err)
        throw StoreUnavailable("redis: cannot connect to " + addressText(at) +
                               (conn->c ? std::string(": ") + conn->c->errstr : ""));
    redisSetTimeout(conn->c, kCommandTimeout);
    if (!options_.password.empty()) conn->run({"AUTH", options_.password});
    if (options_.db != 0) conn->run({"SELECT", std::to_string(options_.db)});
    const std::string info = str(conn->run({"INFO", "replication", "memory"}).get());
    if (auto problem = evictionProblem(info)) throw StoreUnavailable(*problem);
    if (!options_.readOnly) {
        // Right after a fail-over a Sentinel may still name the old primary, and a primary that
        // came back is a replica now: writes there would all fail with READONLY.
        if (infoField(info, "role") != "master")
            throw StoreUnavailable("redis: " + addressText(at) + " is a replica, not the primary");
        replicasConnected_ = std::atoi(infoField(info, "connected_slaves").c_str());
        replicasLookedAtMs_ = steadyMs();
    }
    // The group outlives restarts in the append-only file; making it again only says so.
    // A replica that serves pages cannot make it and has no need to.
    try {
        conn->run({"XGROUP", "CREATE", kStream, kGroup, "0", "MKSTREAM"});
    } catch (const StoreUnavailable& e) {
        if (std::strstr(e.what(), "BUSYGROUP") == nullptr &&
            std::strstr(e.what(), "READONLY") == nullptr)
            throw;
        conn->broken = false;
    }
    notePrimary(at);
    return conn;
}

void RedisStore::notePrimary(const RedisAddress& at) {
    bool moved = false;
    {
        std::lock_guard lock(mutex_);
        moved =
            !primaryAt_.host.empty() && (primaryAt_.host != at.host || primaryAt_.port != at.port);
        primaryAt_ = at;
    }
    if (moved && options_.primaryMoved) options_.primaryMoved();
}

std::unique_ptr<RedisStore::Connection> RedisStore::acquire() {
    for (;;) {
        std::unique_ptr<Connection> c;
        {
            std::lock_guard lock(mutex_);
            if (idle_.empty()) break;
            c = std::move(idle_.back());
            idle_.pop_back();
            if (c->generation != generation_) continue;
        }
        if (!staleSocket(c->c->fd)) return c;
        // Its peer is gone, and likely every connection made with it.
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    return connect();
}

void RedisStore::release(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    if (c->broken) {
        ++generation_;
        return;
    }
    if (c->generation == generation_) idle_.push_back(std::move(c));
}

void RedisStore::replicate(Connection& c) {
    const int needed = replicasNeeded(c);
    if (needed == 0) return;
    // The socket waits for WAIT's own time on top of a command's.
    const std::int64_t readMs =
        std::int64_t(kCommandTimeout.tv_sec) * 1000 + options_.replicaWaitMs;
    redisSetTimeout(c.c, timeval{time_t(readMs / 1000), suseconds_t(readMs % 1000 * 1000)});
    Reply r = c.run({"WAIT", std::to_string(needed), std::to_string(options_.replicaWaitMs)});
    redisSetTimeout(c.c, kCommandTimeout);
    if (r->type != REDIS_REPLY_INTEGER || r->integer < needed)
        throw StoreUnavailable("redis: the write reached " +
                               std::to_string(r->type == REDIS_REPLY_INTEGER ? r->integer : 0) +
                               " of the " + std::to_string(needed) + " replicas it needs within " +
                               std::to_string(options_.replicaWaitMs) + " ms");
}

std::optional<std::string> RedisStore::refusal(std::string& unreachable) {
    try {
        QV_LEASE(c);
    } catch (const StoreUnavailable& e) {
        if (std::strstr(e.what(), "maxmemory-policy") != nullptr) return std::string(e.what());
        unreachable = e.what();
    }
    return std::nullopt;
}

}  // namespace qv::server
