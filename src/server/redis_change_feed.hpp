#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct redisContext;
struct redisReply;

namespace qv::server {

// Tells a server when boards or display names change in Redis, whoever changed them, so it can
// keep a board's total and the names between pages and still show every change on the next
// page. Redis sends the news itself (client-side caching: CLIENT TRACKING in broadcast mode
// for the key prefixes, redirected to a connection subscribed to __redis__:invalidate), on two
// connections of a thread of its own.
//
// Each count goes up with every change of its keys, and with anything that may have hidden
// one: a lost connection, a Redis emptied, the feed starting again. A cache taken at one count
// is good while the count stays, the feed is live, and it is less than a second old (a bound
// for a feed that went quiet without a word).
class RedisChangeFeed {
  public:
    // `open` connects and signs in to the primary as it is now (nullptr when it cannot).
    using Open = std::function<redisContext*()>;
    RedisChangeFeed(Open open, std::string namesKey, std::string boardPrefix);
    ~RedisChangeFeed();

    struct Mark {
        std::uint64_t count = 0;
        std::chrono::steady_clock::time_point at{};
    };
    // Where the counts stand now.
    Mark names() const { return {names_.load(), std::chrono::steady_clock::now()}; }
    Mark boards() const { return {boards_.load(), std::chrono::steady_clock::now()}; }
    // A change made through this server: counted at once, before Redis's news of it arrives.
    void changedHere(bool names, bool boards) { changed(names, boards); }
    // Whether nothing changed since `mark` was taken.
    bool unchangedSince(const Mark& mark, bool ofNames) const;

  private:
    void run();
    void follow(redisContext* subscriber, redisContext* control);
    void news(const redisReply* message);
    void changed(bool names, bool boards);
    Open open_;
    std::string namesKey_, boardPrefix_;
    std::atomic<std::uint64_t> names_{1}, boards_{1};
    std::atomic<bool> live_{false}, stop_{false};
    std::mutex mutex_;  // with wake_, ends the pause between attempts at once on stop
    std::condition_variable wake_;
    int stopPipe_[2] = {-1, -1};  // written once on stop, to end a wait for news
    std::thread thread_;
};

}  // namespace qv::server
