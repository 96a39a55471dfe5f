#include "server/redis_store.hpp"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ranking/rules.hpp"
#include "server/redis_change_feed.hpp"

namespace qv::server {

using namespace ranking;

namespace {

// How long a command may take to answer; the blocking read of the queue gets its wait on top.
constexpr timeval kCommandTimeout{5, 0};

const char* kGroup = "verifiers";
const char* kStream = "qv:verify";

std::string boardKey(const std::string& statistic) {
    return "qv:board:" + statistic;
}
std::string playerKey(const std::string& id) {
    return "qv:player:" + id;
}
// Display names of every player in one hash. Each change counts up qv:names:version and notes
// the player in qv:names:changed at that count, so a server that holds the names reads only
// those changed since it last looked.
const char* kNames = "qv:names";
const char* kNamesVersion = "qv:names:version";
const char* kNamesChanged = "qv:names:changed";

// ARGV: player, name ('' removes it).
const char* kSetNameScript = R"lua(
local version = redis.call('INCR', 'qv:names:version')
if ARGV[2] == '' then
  redis.call('HDEL', 'qv:names', ARGV[1])
else
  redis.call('HSET', 'qv:names', ARGV[1], ARGV[2])
end
redis.call('ZADD', 'qv:names:changed', version, ARGV[1])
return version
)lua";
std::string submissionKey(const std::string& id) {
    return "qv:submission:" + id;
}
// The one submission of a player that waits for verification: its number and stream entry.
std::string waitingKey(const std::string& playerId) {
    return "qv:waiting:" + playerId;
}

// One atomic step: number the submission, note it as queued and put it on the stream.
const char* kEnqueueScript = R"lua(
local seq = redis.call('INCR', 'qv:seq')
redis.call('HSET', 'qv:submission:' .. seq, 'player_id', ARGV[1], 'statistic', ARGV[2],
  'value', ARGV[3], 'status', 'queued', 'reason', '')
local entry = redis.call('XADD', KEYS[1], '*', 'id', seq, 'player_id', ARGV[1],
  'statistic', ARGV[2], 'value', ARGV[3], 'recording', ARGV[4])
redis.call('HSET', 'qv:waiting:' .. ARGV[1], 'seq', seq, 'entry', entry)
return seq
)lua";

// One atomic step for a submission the service took in: the ticket's one use (kept until the
// ticket expires), the comparison with the player's best, the queue's bound, and the queue,
// where it replaces the player's waiting submission (qv:waiting:<player> names it).
// KEYS: board, stream. ARGV: player, statistic, value, recording, ticket id ('' for none),
// ticket expiry, most queued (0: no bound), the replaced one's reason.
const char* kSubmitScript = R"lua(
local ticketKey = 'qv:ticket:' .. ARGV[5]
if ARGV[5] ~= '' and redis.call('EXISTS', ticketKey) == 1 then return {'ticket_used'} end
local score = redis.call('ZSCORE', KEYS[1], ARGV[1])
if score then
  local best = math.floor(tonumber(score) / 4294967296)
  if best >= tonumber(ARGV[3]) then
    if ARGV[5] ~= '' then redis.call('SET', ticketKey, 'unchanged', 'EXAT', ARGV[6]) end
    return {'unchanged', tostring(best)}
  end
end
local waitingKey = 'qv:waiting:' .. ARGV[1]
local waiting = redis.call('HMGET', waitingKey, 'seq', 'entry')
local most = tonumber(ARGV[7])
if not waiting[1] and most > 0 and redis.call('XLEN', KEYS[2]) >= most then
  return {'queue_full'}
end
if waiting[1] then
  local old = 'qv:submission:' .. waiting[1]
  if redis.call('HGET', old, 'status') == 'queued' then
    redis.call('HSET', old, 'status', 'replaced', 'reason', ARGV[8])
  end
  redis.call('XDEL', KEYS[2], waiting[2])
end
local seq = redis.call('INCR', 'qv:seq')
redis.call('HSET', 'qv:submission:' .. seq, 'player_id', ARGV[1], 'statistic', ARGV[2],
  'value', ARGV[3], 'status', 'queued', 'reason', '')
local entry = redis.call('XADD', KEYS[2], '*', 'id', seq, 'player_id', ARGV[1],
  'statistic', ARGV[2], 'value', ARGV[3], 'recording', ARGV[4])
redis.call('HSET', waitingKey, 'seq', seq, 'entry', entry)
if ARGV[5] ~= '' then redis.call('SET', ticketKey, seq, 'EXAT', ARGV[6]) end
return {'queued', tostring(seq), waiting[1] or ''}
)lua";

// One atomic step for a sign-in: the player of a known secret; else the player of an install
// from before secrets, taken over once with its old custom id; else a new player (ARGV[3]),
// named by the install's public id when no other player has it.
// ARGV: secret digest, previous id ('' for none), new player id.
const char* kSignInScript = R"lua(
local secretKey = 'qv:secret:' .. ARGV[1]
local found = redis.call('GET', secretKey)
if found then return found end
if ARGV[2] ~= '' then
  local old = redis.call('GET', 'qv:custom:' .. ARGV[2])
  if old and redis.call('HEXISTS', 'qv:player:' .. old, 'secret') == 0 then
    redis.call('HSET', 'qv:player:' .. old, 'secret', ARGV[1])
    redis.call('SET', secretKey, old)
    return old
  end
end
local p = ARGV[3]
redis.call('HSET', 'qv:player:' .. p, 'secret', ARGV[1])
if ARGV[2] ~= '' and redis.call('SET', 'qv:custom:' .. ARGV[2], p, 'NX') then
  redis.call('HSET', 'qv:player:' .. p, 'custom_id', ARGV[2])
end
redis.call('SET', secretKey, p)
return p
)lua";

// One atomic step: a verified value goes onto the board if it beats the player's best, the
// verdict is written, and the stream entry is acknowledged and removed. A verdict already
// written stands (a verifier that comes back after its submission was reclaimed or put aside
// changes nothing), so repeating it changes nothing more. The player no longer has it waiting.
const char* kFinishScript = R"lua(
if redis.call('HGET', KEYS[4], 'seq') == ARGV[7] then redis.call('DEL', KEYS[4]) end
local current = redis.call('HGET', KEYS[2], 'status')
local status = current
if not current or current == 'queued' then
  status = ARGV[1]
  if status == 'accepted' then
    if redis.call('ZADD', KEYS[1], 'GT', 'CH', ARGV[2], ARGV[3]) == 0 then status = 'unchanged' end
  end
  redis.call('HSET', KEYS[2], 'status', status, 'reason', ARGV[4])
end
redis.call('XACK', KEYS[3], ARGV[5], ARGV[6])
redis.call('XDEL', KEYS[3], ARGV[6])
return status
)lua";

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

std::string str(const redisReply* r) {
    return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
               ? std::string(r->str, r->len)
               : std::string();
}

}  // namespace

class RedisStore::Connection {
  public:
    redisContext* c = nullptr;
    bool broken = false;
    std::uint64_t generation = 0;
    ~Connection() {
        if (c) redisFree(c);
    }
    // Every value goes in as its own argument, never into a command text.
    Reply run(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        auto* r = static_cast<redisReply*>(
            redisCommandArgv(c, int(args.size()), argv.data(), lengths.data()));
        if (!r) {
            broken = true;
            throw StoreUnavailable(std::string("redis: ") +
                                   (c->errstr[0] ? c->errstr : "no answer"));
        }
        Reply reply(r);
        if (reply->type == REDIS_REPLY_ERROR) {
            std::string text(reply->str, reply->len);
            // A Redis that cannot write its append-only file refuses writes: unavailable.
            if (text.rfind("LOADING", 0) == 0 || text.rfind("MISCONF", 0) == 0 ||
                text.rfind("READONLY", 0) == 0)
                broken = true;
            throw StoreUnavailable("redis: " + text);
        }
        return reply;
    }
};

namespace {

// Borrows a connection for one operation and gives it back.
class Lease {
  public:
    Lease(RedisStore& store, std::unique_ptr<RedisStore::Connection> c,
          void (RedisStore::*back)(std::unique_ptr<RedisStore::Connection>))
        : store_(store), c_(std::move(c)), back_(back) {}
    // A broken connection goes back too: the store then drops every connection made with it.
    ~Lease() { (store_.*back_)(std::move(c_)); }
    RedisStore::Connection* operator->() { return c_.get(); }
    RedisStore::Connection& operator*() { return *c_; }

  private:
    RedisStore& store_;
    std::unique_ptr<RedisStore::Connection> c_;
    void (RedisStore::*back_)(std::unique_ptr<RedisStore::Connection>);
};

}  // namespace

RedisStore::RedisStore(RedisOptions options) : options_(std::move(options)) {}

RedisStore::RedisStore(std::string host, int port, int db, int reclaimAfterMs, std::string password)
    : RedisStore(
          RedisOptions{{std::move(host), port}, {}, {}, db, reclaimAfterMs, std::move(password)}) {}

RedisStore::~RedisStore() {
    // Its thread opens connections with this store's settings: it ends first.
    feed_.reset();
}

namespace {

// An idle connection whose peer has closed it (Redis restarted, a balancer's idle timeout, a
// killed primary) reads as the end of the stream; one with anything else to read is out of step
// with its commands. Either is no good for the next command.
bool staleSocket(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

// One field of an INFO answer ("role:master\r\n...").
std::string infoField(const std::string& info, const std::string& name) {
    std::size_t at = 0;
    while ((at = info.find(name + ":", at)) != std::string::npos) {
        if (at == 0 || info[at - 1] == '\n') {
            std::size_t from = at + name.size() + 1;
            std::size_t to = info.find_first_of("\r\n", from);
            return info.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
        at += name.size();
    }
    return {};
}

// Replicas that are in step now: online and heard from within the last two seconds.
int replicasInStep(const std::string& info) {
    int count = 0;
    for (int i = 0;; ++i) {
        std::string line = infoField(info, "slave" + std::to_string(i));
        if (line.empty()) return count;
        std::size_t lag = line.find("lag=");
        if (line.find("state=online") != std::string::npos && lag != std::string::npos &&
            std::atoll(line.c_str() + lag + 4) <= 2)
            ++count;
    }
}

std::string addressText(const RedisAddress& a) {
    return a.host + ":" + std::to_string(a.port);
}

}  // namespace

std::optional<std::string> evictionProblem(const std::string& info) {
    std::string policy = infoField(info, "maxmemory_policy");
    if (policy.empty() || policy == "noeviction") return std::nullopt;
    return "redis: maxmemory-policy is " + policy +
           ", which lets Redis delete boards, players and queued scores when memory runs "
           "short; set it to noeviction";
}

std::vector<RedisAddress> RedisStore::primaries() {
    if (options_.sentinels.empty()) return {options_.server};
    // Every Sentinel is asked: one cut off from the others may still name the old primary.
    std::vector<RedisAddress> named;
    std::string causes;
    for (const RedisAddress& sentinel : options_.sentinels) {
        timeval timeout{0, 300000};
        redisContext* raw = redisConnectWithTimeout(sentinel.host.c_str(), sentinel.port, timeout);
        std::unique_ptr<redisContext, void (*)(redisContext*)> s(raw, redisFree);
        if (!s || s->err) {
            causes += "; " + addressText(sentinel) + ": " + (s ? s->errstr : "no memory");
            continue;
        }
        redisSetTimeout(s.get(), timeout);
        const char* argv[] = {"SENTINEL", "get-master-addr-by-name", options_.master.c_str()};
        std::size_t lengths[] = {8, 23, options_.master.size()};
        Reply r(static_cast<redisReply*>(redisCommandArgv(s.get(), 3, argv, lengths)));
        if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2) {
            RedisAddress at{str(r->element[0]), std::atoi(str(r->element[1]).c_str())};
            if (at.port > 0 && at.port < 65536) {
                bool known = false;
                for (const RedisAddress& a : named)
                    known = known || (a.host == at.host && a.port == at.port);
                if (!known) named.push_back(at);
                continue;
            }
        }
        causes += "; " + addressText(sentinel) + ": " +
                  (!r                             ? std::string(s->errstr)
                   : r->type == REDIS_REPLY_ERROR ? str(r.get())
                                                  : "knows no primary \"" + options_.master + "\"");
    }
    if (named.empty()) throw StoreUnavailable("redis: no Sentinel named the primary" + causes);
    return named;
}

namespace {
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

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

#define QV_LEASE(name) Lease name(*this, acquire(), &RedisStore::release)

std::optional<std::string> RedisStore::refusal(std::string& unreachable) {
    try {
        QV_LEASE(c);
    } catch (const StoreUnavailable& e) {
        if (std::strstr(e.what(), "maxmemory-policy") != nullptr) return std::string(e.what());
        unreachable = e.what();
    }
    return std::nullopt;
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

namespace {
std::int64_t valueOfScore(const std::string& score) {
    double d = std::strtod(score.c_str(), nullptr);
    return std::int64_t(std::floor(d / 4294967296.0));
}
}  // namespace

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
    return r->integer;
}

namespace {
// Reads the next answer of a pipeline.
Reply nextReply(redisContext* c) {
    redisReply* raw = nullptr;
    if (redisGetReply(c, reinterpret_cast<void**>(&raw)) != REDIS_OK) return nullptr;
    return Reply(raw);
}
}  // namespace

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
    Reply changed = c.run({"ZRANGEBYSCORE", kNamesChanged, "(" + std::to_string(namesVersion_),
                           "+inf", "WITHSCORES"});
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
    job.queueTag = str(entry->element[0]);
    const redisReply* fields = entry->element[1];
    if (fields->type != REDIS_REPLY_ARRAY) {
        job.id.clear();
        return job;  // nothing to verify: finish() just acknowledges it
    }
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
