/*
 * Keeps a token bucket per key under one mutex, refilling it from elapsed time when its key asks
 * again, so no timer is needed.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>

namespace qv::server {

bool RateLimiter::allow(const std::string& key) {
    if (rate_ <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Keys idle long enough to be full again carry no state worth keeping.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it =
                now - it->second.at > std::chrono::seconds(10) ? buckets_.erase(it) : std::next(it);
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{std::max(1.0, rate_), now});
    Bucket& b = it->second;
    if (!fresh) {
        // At 20 a second, 50 ms restore one token; the cap stops a long pause from saving up more
        // than one burst.
        double refill = std::chrono::duration<double>(now - b.at).count() * rate_;
        b.tokens = std::min(std::max(1.0, rate_), b.tokens + refill);
        b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace qv::server
