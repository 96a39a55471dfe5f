#include "server/redis_store.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cstdint>

#include "ranking/rules.hpp"
#include "server/redis_change_feed.hpp"
#include "server/redis_connection.hpp"
#include "server/redis_keys.hpp"

// Players, submissions and the verification queue in Redis. Where the primary is, the pool of
// connections and the pages are in redis_sentinels.cpp, redis_pool.cpp and redis_pages.cpp.
namespace qv::server {

using namespace ranking;
using namespace redis;

RedisStore::RedisStore(RedisOptions options) : options_(std::move(options)) {}

RedisStore::RedisStore(std::string host, int port, int db, int reclaimAfterMs, std::string password)
    : RedisStore(
          RedisOptions{{std::move(host), port}, {}, {}, db, reclaimAfterMs, std::move(password)}) {}

RedisStore::~RedisStore() {
    // Its thread opens connections with this store's settings: it ends first.
    feed_.reset();
}

Player RedisStore::signIn(const std::string& secretDigest, const std::string& previousId) {
    std::string playerId;
    {
        QV_LEASE(c);
        Reply r = c->run({"EVAL", kSignInScript, "0", secretDigest, previousId, newPlayerId()});
        playerId = str(r.get());
        replicate(*c);
    }
    if (auto p = player(playerId)) return *p;
    throw StoreUnavailable("redis: the signed-in player is not there");
}

std::optional<Player> RedisStore::player(const std::string& playerId) {
    QV_LEASE(c);
    Reply r = c->run({"HMGET", playerKey(playerId), "custom_id", "secret"});
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 2 ||
        (r->element[0]->type != REDIS_REPLY_STRING && r->element[1]->type != REDIS_REPLY_STRING))
        return std::nullopt;
    Player p{playerId, str(r->element[0]), {}};
    Reply name = c->run({"HGET", kNames, playerId});
    if (name->type == REDIS_REPLY_STRING) p.displayName = str(name.get());
    return p;
}

void RedisStore::setDisplayName(const std::string& playerId, const std::string& name) {
    QV_LEASE(c);
    c->run({"EVAL", kSetNameScript, "0", playerId, name});
    feed().changedHere(true, false);
    replicate(*c);
}

std::optional<std::int64_t> RedisStore::best(const std::string& statistic,
                                             const std::string& playerId) {
    QV_LEASE(c);
    Reply r = c->run({"ZSCORE", boardKey(statistic), playerId});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return valueOfScore(str(r.get()));
}

std::optional<std::int64_t> RedisStore::rank(const std::string& statistic,
                                             const std::string& playerId) {
    QV_LEASE(c);
    Reply r = c->run({"ZREVRANK", boardKey(statistic), playerId});
    if (r->type != REDIS_REPLY_INTEGER) return std::nullopt;
    // Counts from 0 at the highest score, the same numbering as the positions in page().
    return r->integer;
}

std::string RedisStore::enqueue(const std::string& playerId, const std::string& statistic,
                                std::int64_t value, const std::string& recording) {
    QV_LEASE(c);
    Reply r = c->run({"EVAL", kEnqueueScript, "1", kStream, playerId, statistic,
                      std::to_string(value), recording});
    replicate(*c);
    return std::to_string(r->integer);
}

Submitted RedisStore::submit(const NewSubmission& n) {
    QV_LEASE(c);
    Reply r =
        c->run({"EVAL", kSubmitScript, "2", boardKey(n.statistic), kStream, n.playerId, n.statistic,
                std::to_string(n.value), n.recording, n.ticketId, std::to_string(n.ticketExpiresAt),
                std::to_string(n.maxQueued), kReplacedReason});
    if (r->type != REDIS_REPLY_ARRAY || r->elements == 0)
        throw StoreUnavailable("redis: the submission was not taken");
    // Also a used ticket or an unchanged best: it may have been written by an attempt whose
    // answer was lost, and must not be answered before a replica holds it.
    replicate(*c);
    const std::string outcome = str(r->element[0]);
    Submitted out;
    if (outcome == "ticket_used") {
        out.outcome = Submitted::Outcome::TicketUsed;
    } else if (outcome == "queue_full") {
        out.outcome = Submitted::Outcome::QueueFull;
    } else if (outcome == "unchanged" && r->elements == 2) {
        out.outcome = Submitted::Outcome::Unchanged;
        out.best = std::stoll(str(r->element[1]));
    } else if (outcome == "queued" && r->elements == 3) {
        out.id = str(r->element[1]);
        out.replaced = str(r->element[2]);
    } else {
        throw StoreUnavailable("redis: the submission was not taken");
    }
    return out;
}

namespace {
std::optional<VerifyJob> jobOfEntry(const redisReply* entry) {
    // [id, [field, value, ...]]; a deleted entry that was still pending has no fields.
    if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) return std::nullopt;
    VerifyJob job;
    // The stream's own entry id, needed to acknowledge the job; job.id is the submission number
    // and a different thing.
    job.queueTag = str(entry->element[0]);
    const redisReply* fields = entry->element[1];
    if (fields->type != REDIS_REPLY_ARRAY) {
        job.id.clear();
        return job;  // nothing to verify: finish() just acknowledges it
    }
    // Fields and values form one flat list. Pairs are matched by name and unknown names are
    // skipped, so their order in the script does not matter.
    for (std::size_t i = 0; i + 1 < fields->elements; i += 2) {
        std::string k = str(fields->element[i]), v = str(fields->element[i + 1]);
        if (k == "id")
            job.id = v;
        else if (k == "player_id")
            job.playerId = v;
        else if (k == "statistic")
            job.statistic = v;
        else if (k == "value")
            job.value = std::stoll(v);
        else if (k == "recording")
            job.recording = std::move(v);
    }
    // finish() breaks ties with this number, so it must keep the order in which submissions were
    // queued.
    job.seq = job.id.empty() ? 0 : std::stoull(job.id);
    return job;
}
}  // namespace

std::optional<VerifyJob> RedisStore::claim(const std::string& consumer, int waitMs) {
    {
        std::lock_guard lock(mutex_);
        if (claimsStopped_) return std::nullopt;
    }
    QV_LEASE(c);
    if (!beginClaim(*c)) return std::nullopt;
    std::optional<VerifyJob> job;
    try {
        job = claimOn(*c, consumer, waitMs);
    } catch (const StoreUnavailable&) {
        if (endClaim(*c)) throw;
        return std::nullopt;  // the stop ended the read: Redis itself is fine
    }
    endClaim(*c);
    return job;
}

bool RedisStore::beginClaim(Connection& c) {
    std::lock_guard lock(mutex_);
    if (claimsStopped_) return false;
    claiming_.insert(c.c->fd);
    return true;
}

bool RedisStore::endClaim(Connection& c) {
    std::lock_guard lock(mutex_);
    claiming_.erase(c.c->fd);
    if (claimsStopped_) c.broken = true;
    return !claimsStopped_;
}

void RedisStore::stopClaims() {
    std::lock_guard lock(mutex_);
    claimsStopped_ = true;
    // XREADGROUP blocks inside Redis for its whole BLOCK time, out of reach of anything here
    // but its socket: shutting that ends the read at once. The socket itself stays open until
    // its claim has ended and dropped the connection, so its number cannot be reused meanwhile.
    for (int socket : claiming_) ::shutdown(socket, SHUT_RDWR);
}

std::optional<VerifyJob> RedisStore::claimOn(Connection& c, const std::string& consumer,
                                             int waitMs) {
    // Redis answers once the wait is over, not before: the socket waits that much longer.
    std::int64_t readMs = std::int64_t(kCommandTimeout.tv_sec) * 1000 + std::max(waitMs, 0);
    redisSetTimeout(c.c, timeval{time_t(readMs / 1000), suseconds_t(readMs % 1000 * 1000)});
    Reply fresh;
    try {
        fresh = c.run({"XREADGROUP", "GROUP", kGroup, consumer, "COUNT", "1", "BLOCK",
                       std::to_string(waitMs), "STREAMS", kStream, ">"});
    } catch (const StoreUnavailable&) {
        redisSetTimeout(c.c, kCommandTimeout);  // a refusal leaves the connection usable
        throw;
    }
    redisSetTimeout(c.c, kCommandTimeout);
    if (fresh->type != REDIS_REPLY_ARRAY || fresh->elements == 0) return std::nullopt;
    const redisReply* stream = fresh->element[0];
    if (stream->type != REDIS_REPLY_ARRAY || stream->elements != 2 ||
        stream->element[1]->type != REDIS_REPLY_ARRAY || stream->element[1]->elements == 0)
        return std::nullopt;
    return jobOfEntry(stream->element[1]->element[0]);
}

std::optional<VerifyJob> RedisStore::reclaim(const std::string& consumer) {
    // The stream counts each delivery of an entry itself: XREADGROUP hands it out the first
    // time, each XCLAIM once more. Entries are looked at oldest first, a few per call.
    const std::string idle = std::to_string(options_.reclaimAfterMs);
    for (int looked = 0; looked < 16; ++looked) {
        std::string entryId;
        long long deliveries = 0;
        {
            QV_LEASE(c);
            Reply pending = c->run({"XPENDING", kStream, kGroup, "IDLE", idle, "-", "+", "1"});
            if (pending->type != REDIS_REPLY_ARRAY || pending->elements == 0) return std::nullopt;
            const redisReply* row = pending->element[0];
            if (row->type != REDIS_REPLY_ARRAY || row->elements < 4) return std::nullopt;
            entryId = str(row->element[0]);
            deliveries = row->element[3]->integer;
        }
        if (deliveries >= kMaxVerifierTakes) {
            putAside(entryId);
            continue;
        }
        QV_LEASE(c);
        // Only one verifier gets it: the idle time starts again with the first claim.
        Reply claimed = c->run({"XCLAIM", kStream, kGroup, consumer, idle, entryId});
        if (claimed->type != REDIS_REPLY_ARRAY || claimed->elements == 0) continue;
        std::optional<VerifyJob> job = jobOfEntry(claimed->element[0]);
        if (job) job->takes = int(deliveries) + 1;
        return job;
    }
    return std::nullopt;
}

void RedisStore::putAside(const std::string& entryId) {
    VerifyJob job;
    job.queueTag = entryId;
    {
        QV_LEASE(c);
        Reply entry = c->run({"XRANGE", kStream, entryId, entryId});
        if (entry->type == REDIS_REPLY_ARRAY && entry->elements == 1)
            if (auto found = jobOfEntry(entry->element[0])) job = *found;
    }
    finish(job, false, kPutAsideReason);
}

std::string RedisStore::finish(const VerifyJob& job, bool verified, const std::string& reason) {
    QV_LEASE(c);
    if (job.id.empty()) {
        c->run({"XACK", kStream, kGroup, job.queueTag});
        replicate(*c);
        return "rejected";
    }
    std::uint64_t order = 4294967295ull - (job.seq & 0xffffffffull);
    std::uint64_t score = (std::uint64_t(job.value) << 32) + order;
    Reply r = c->run({"EVAL", kFinishScript, "4", boardKey(job.statistic), submissionKey(job.id),
                      kStream, waitingKey(job.playerId), verified ? "accepted" : "rejected",
                      std::to_string(score), job.playerId, reason, kGroup, job.queueTag, job.id});
    feed().changedHere(false, true);
    replicate(*c);
    return str(r.get());
}

std::optional<Submission> RedisStore::submission(const std::string& id) {
    QV_LEASE(c);
    Reply r =
        c->run({"HMGET", submissionKey(id), "player_id", "statistic", "value", "status", "reason"});
    // HMGET on a missing key still returns five elements, all nil, so the player id shows whether
    // the submission exists.
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 5 ||
        r->element[0]->type != REDIS_REPLY_STRING)
        return std::nullopt;
    return Submission{id,
                      str(r->element[0]),
                      str(r->element[1]),
                      std::stoll(str(r->element[2])),
                      str(r->element[3]),
                      str(r->element[4])};
}

std::int64_t RedisStore::queued() {
    QV_LEASE(c);
    Reply r = c->run({"XLEN", kStream});
    return r->type == REDIS_REPLY_INTEGER ? r->integer : 0;
}

bool RedisStore::healthy() {
    try {
        // The lease is taken inside the try, so a failure to connect also counts as unhealthy and
        // does not throw.
        QV_LEASE(c);
        Reply r = c->run({"PING"});
        return str(r.get()) == "PONG";
    } catch (const StoreUnavailable&) {
        return false;
    }
}

bool RedisStore::takesWrites() {
    if (options_.readOnly) return healthy();
    try {
        QV_LEASE(c);
        const std::string info = str(c->run({"INFO", "replication"}).get());
        // A new connection is checked to be the primary's; one from the pool may meet a primary
        // that has been turned into a replica since.
        if (infoField(info, "role") != "master") {
            c->broken = true;
            return false;
        }
        const int connected = std::atoi(infoField(info, "connected_slaves").c_str());
        const int needed = options_.minReplicas >= 0 ? options_.minReplicas : connected > 0;
        return replicasInStep(info) >= needed;
    } catch (const StoreUnavailable&) {
        return false;
    }
}

}  // namespace qv::server
