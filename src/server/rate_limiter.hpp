#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::server {

// At most `perSecond` requests a second for each key (a player, an address), with bursts of
// the same size: a token bucket per key. 0 turns the limit off.
class RateLimiter {
  public:
    explicit RateLimiter(double perSecond) : rate_(perSecond) {}
    bool allow(const std::string& key);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    double rate_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace qv::server
