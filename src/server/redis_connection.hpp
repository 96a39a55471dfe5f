#pragma once
// One connection to Redis as RedisStore uses it, the answers it reads, and the lease that lends
// a pooled connection for one operation. Only the store's own files include this.
#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/redis_store.hpp"

namespace qv::server {

namespace redis {

// How long a command may take to answer; the blocking read of the queue gets its wait on top.
inline constexpr timeval kCommandTimeout{5, 0};

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A string or status answer's text; empty for any other.
std::string str(const redisReply* r);
// Reads the next answer of a pipeline; nothing when the connection failed.
Reply nextReply(redisContext* c);
// An idle connection whose peer has closed it (Redis restarted, a balancer's idle timeout, a
// killed primary) reads as the end of the stream; one with anything else to read is out of step
// with its commands. Either is no good for the next command.
bool staleSocket(int fd);
// One field of an INFO answer ("role:master\r\n...").
std::string infoField(const std::string& info, const std::string& name);
// Replicas that are in step now: online and heard from within the last two seconds.
int replicasInStep(const std::string& info);
std::string addressText(const RedisAddress& a);
std::int64_t steadyMs();

}  // namespace redis

// A broken connection is dropped with every one made in its generation (a count of failures).
class RedisStore::Connection {
  public:
    redisContext* c = nullptr;
    bool broken = false;
    std::uint64_t generation = 0;
    ~Connection() {
        if (c) redisFree(c);
    }
    // Every value goes in as its own argument, never into a command text. An error answer
    // throws StoreUnavailable; one that means Redis takes no writes here marks it broken.
    redis::Reply run(const std::vector<std::string>& args);
};

namespace redis {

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

}  // namespace redis

// Inside RedisStore's members: `name` is a connection lent for the rest of the scope.
#define QV_LEASE(name) redis::Lease name(*this, acquire(), &RedisStore::release)

}  // namespace qv::server
