#include "server/redis_change_feed.hpp"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace qv::server {

namespace {

struct ContextDeleter {
    void operator()(redisContext* c) const { redisFree(c); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;
struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

Reply command(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
    Reply r(static_cast<redisReply*>(
        redisCommandArgv(c, int(args.size()), argv.data(), lengths.data())));
    if (!r || r->type == REDIS_REPLY_ERROR) return nullptr;
    return r;
}

constexpr auto kLongestTrust = std::chrono::seconds(1);

}  // namespace

RedisChangeFeed::RedisChangeFeed(Open open, std::string namesKey, std::string boardPrefix)
    : open_(std::move(open)), namesKey_(std::move(namesKey)), boardPrefix_(std::move(boardPrefix)) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

RedisChangeFeed::~RedisChangeFeed() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Ends a wait for news at once.
    if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
    thread_.join();
    for (int fd : stopPipe_)
        if (fd >= 0) ::close(fd);
}

bool RedisChangeFeed::unchangedSince(const Mark& mark, bool ofNames) const {
    return live_ && (ofNames ? names_ : boards_) == mark.count &&
           std::chrono::steady_clock::now() - mark.at < kLongestTrust;
}

void RedisChangeFeed::changed(bool names, bool boards) {
    if (names) ++names_;
    if (boards) ++boards_;
}

void RedisChangeFeed::run() {
    while (!stop_) {
        Context subscriber(open_()), control(subscriber ? open_() : nullptr);
        if (subscriber && control) follow(subscriber.get(), control.get());
        live_ = false;
        changed(true, true);
        // A Redis that is down is tried again a few times a second.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_.load(); });
    }
}

// ["message", "__redis__:invalidate", [keys...]], or a null list when Redis was emptied.
void RedisChangeFeed::news(const redisReply* message) {
    if (message->type != REDIS_REPLY_ARRAY || message->elements != 3) return;
    const redisReply* keys = message->element[2];
    if (keys->type != REDIS_REPLY_ARRAY) return changed(true, true);
    bool names = false, boards = false;
    for (std::size_t i = 0; i < keys->elements; ++i) {
        std::string key(keys->element[i]->str, keys->element[i]->len);
        names = names || key.rfind(namesKey_, 0) == 0;
        boards = boards || key.rfind(boardPrefix_, 0) == 0;
    }
    changed(names, boards);
}

void RedisChangeFeed::follow(redisContext* subscriber, redisContext* control) {
    Reply id = command(subscriber, {"CLIENT", "ID"});
    if (!id || id->type != REDIS_REPLY_INTEGER) return;
    // The control connection's tracking lasts as long as it stays open; its news goes to the
    // subscriber.
    if (!command(control, {"CLIENT", "TRACKING", "ON", "REDIRECT", std::to_string(id->integer),
                           "BCAST", "PREFIX", namesKey_, "PREFIX", boardPrefix_}))
        return;
    if (!command(subscriber, {"SUBSCRIBE", "__redis__:invalidate"})) return;
    // Whatever was read before now may be out of date.
    changed(true, true);
    live_ = true;
    while (!stop_) {
        pollfd watched[3] = {
            {subscriber->fd, POLLIN, 0}, {control->fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        int ready = ::poll(watched, stopPipe_[0] >= 0 ? 3 : 2, 100);
        if (ready < 0) return;
        // The control connection says nothing: anything from it is its end.
        if (watched[1].revents != 0) return;
        if (watched[0].revents == 0) continue;
        // One message at least, then every other one already read.
        void* raw = nullptr;
        if (redisGetReply(subscriber, &raw) != REDIS_OK) return;
        do {
            Reply message(static_cast<redisReply*>(raw));
            news(message.get());
            raw = nullptr;
        } while (redisReaderGetReply(subscriber->reader, &raw) == REDIS_OK && raw);
    }
}

}  // namespace qv::server
