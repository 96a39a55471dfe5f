// Where the primary is: the fixed address, or each one the Sentinels name.
#include <memory>

#include "server/redis_connection.hpp"

namespace qv::server {

using namespace redis;
using ranking::StoreUnavailable;

// The result is never empty, which callers rely on when they take the first element. Candidates
// keep the order of the configured Sentinels, and connect tries them in that order.
std::vector<RedisAddress> RedisStore::primaries() {
    if (options_.sentinels.empty()) return {options_.server};
    // Every Sentinel is asked: one cut off from the others may still name the old primary.
    std::vector<RedisAddress> named;
    std::string causes;
    for (const RedisAddress& sentinel : options_.sentinels) {
        timeval timeout{0, 300000};
        redisContext* raw = redisConnectWithTimeout(sentinel.host.c_str(), sentinel.port, timeout);
        // Frees the context on every path out of this turn of the loop, including a failed connect
        // that still returned one.
        std::unique_ptr<redisContext, void (*)(redisContext*)> s(raw, redisFree);
        if (!s || s->err) {
            causes += "; " + addressText(sentinel) + ": " + (s ? s->errstr : "no memory");
            continue;
        }
        redisSetTimeout(s.get(), timeout);
        const char* argv[] = {"SENTINEL", "get-master-addr-by-name", options_.master.c_str()};
        // The first two lengths count the letters of the literals above and must change with them.
        std::size_t lengths[] = {8, 23, options_.master.size()};
        Reply r(static_cast<redisReply*>(redisCommandArgv(s.get(), 3, argv, lengths)));
        if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2) {
            RedisAddress at{str(r->element[0]), std::atoi(str(r->element[1]).c_str())};
            // atoi gives 0 for text that is no number, so such an answer is noted as a cause
            // instead of becoming a candidate.
            if (at.port > 0 && at.port < 65536) {
                bool known = false;
                for (const RedisAddress& a : named)
                    known = known || (a.host == at.host && a.port == at.port);
                // Three Sentinels that agree yield one candidate, so a dead primary is not tried
                // three times.
                if (!known) named.push_back(at);
                continue;
            }
        }
        causes += "; " + addressText(sentinel) + ": " +
                  (!r                             ? std::string(s->errstr)
                   : r->type == REDIS_REPLY_ERROR ? str(r.get())
                                                  : "knows no primary \"" + options_.master + "\"");
    }
    // One usable answer is enough; the collected causes are told only when there was none. Each
    // starts with "; ", so they join straight onto this message.
    if (named.empty()) throw StoreUnavailable("redis: no Sentinel named the primary" + causes);
    return named;
}

}  // namespace qv::server
