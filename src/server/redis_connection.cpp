/*
 * Sends commands to Redis over one hiredis connection and turns the answers into text, INFO fields
 * and replica counts. A single command goes through run, which waits for its answer and throws
 * StoreUnavailable on failure. Pipelined commands are appended by the caller, who then takes the
 * answers in the order sent with nextReply and handles a null one itself.
 */
#include "server/redis_connection.hpp"

#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "ranking/store.hpp"

namespace qv::server {

using ranking::StoreUnavailable;

namespace redis {

std::string str(const redisReply* r) {
    return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
               ? std::string(r->str, r->len)
               : std::string();
}

Reply nextReply(redisContext* c) {
    redisReply* raw = nullptr;
    if (redisGetReply(c, reinterpret_cast<void**>(&raw)) != REDIS_OK) return nullptr;
    return Reply(raw);
}

// A zero timeout makes poll a pure check: 0 means open and silent, while data, a hang-up or a poll
// error all count as stale.
bool staleSocket(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

std::string infoField(const std::string& info, const std::string& name) {
    std::size_t at = 0;
    while ((at = info.find(name + ":", at)) != std::string::npos) {
        // A match counts only at the start of a line, so a longer field name ending in the same
        // letters is passed over. For "role:master\r\n" the value runs from 5 to 11, giving
        // "master".
        if (at == 0 || info[at - 1] == '\n') {
            std::size_t from = at + name.size() + 1;
            std::size_t to = info.find_first_of("\r\n", from);
            return info.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
        at += name.size();
    }
    return {};
}

// Walks slave0, slave1 and so on until a number is absent. A line ending in
// "state=online,offset=90,lag=2" counts; with lag=3 it does not.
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

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace redis

redis::Reply RedisStore::Connection::run(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, int(args.size()), argv.data(), lengths.data()));
    if (!r) {
        // hiredis cannot reuse a context after such an error, so release must drop it.
        broken = true;
        throw StoreUnavailable(std::string("redis: ") + (c->errstr[0] ? c->errstr : "no answer"));
    }
    // Owned before the type is checked, so the throw below frees it too.
    redis::Reply reply(r);
    if (reply->type == REDIS_REPLY_ERROR) {
        std::string text(reply->str, reply->len);
        // A Redis that cannot write its append-only file refuses writes: unavailable.
        if (text.rfind("LOADING", 0) == 0 || text.rfind("MISCONF", 0) == 0 ||
            text.rfind("READONLY", 0) == 0)
            broken = true;
        // Other errors leave the connection usable, since their answer was read whole.
        throw StoreUnavailable("redis: " + text);
    }
    return reply;
}

}  // namespace qv::server
