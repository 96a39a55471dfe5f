/*
 * Hands store calls on to the wrapped store and logs when their outcome changes. logged() runs the
 * call: a normal return leads to worked(), a StoreUnavailable to failed() and then on to the
 * caller. Both change failing_ and lastCause_ under mutex_ but call log_ after releasing it, so
 * log_ must bear calls from several threads at once.
 */
#include "server/logged_store.hpp"

namespace qv::server {

using namespace ranking;

namespace {
// A cause may quote what a store was given or said: it stays on its one line.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        // A newline (0x0a) has b >> 4 = 0 and b & 15 = 10, so it becomes \x0a. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 text whole.
        if (b < 0x20 || b == 0x7f) {
            static const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

void LoggedStore::failed(const std::string& cause) {
    {
        std::lock_guard lock(mutex_);
        // Only the last cause is kept to compare with, so a different one is logged even while the
        // store is still failing.
        if (failing_ && cause == lastCause_) return;
        lastCause_ = cause;
        failing_ = true;
    }
    log_("store unavailable: " + oneLine(cause));
}

void LoggedStore::worked() {
    // While nothing is wrong a success costs one atomic read and no lock. A stale false only
    // leaves the recovery to a later success.
    if (!failing_.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard lock(mutex_);
        // Several threads may pass the first check together; the one that clears failing_ logs the
        // recovery and the rest leave here.
        if (!failing_) return;
        failing_ = false;
        lastCause_.clear();
    }
    log_("store available again");
}

template <typename Call>
auto LoggedStore::logged(Call&& call) -> decltype(call()) {
    try {
        // A void call has no result to hold while worked() runs, so it takes its own branch.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            worked();
        } else {
            auto result = call();
            worked();
            return result;
        }
    } catch (const StoreUnavailable& e) {
        // Other exceptions pass through without touching failing_.
        failed(e.what());
        throw;
    }
}

Player LoggedStore::signIn(const std::string& secretDigest, const std::string& previousId) {
    return logged([&] { return inner_->signIn(secretDigest, previousId); });
}
std::optional<Player> LoggedStore::player(const std::string& playerId) {
    // An empty optional is an answer too: it counts as the store having worked.
    return logged([&] { return inner_->player(playerId); });
}
void LoggedStore::setDisplayName(const std::string& playerId, const std::string& name) {
    logged([&] { inner_->setDisplayName(playerId, name); });
}
std::optional<std::int64_t> LoggedStore::best(const std::string& statistic,
                                              const std::string& playerId) {
    return logged([&] { return inner_->best(statistic, playerId); });
}
std::optional<std::int64_t> LoggedStore::rank(const std::string& statistic,
                                              const std::string& playerId) {
    return logged([&] { return inner_->rank(statistic, playerId); });
}
BoardPage LoggedStore::page(const std::string& statistic, std::int64_t start, int max) {
    return logged([&] { return inner_->page(statistic, start, max); });
}
Submitted LoggedStore::submit(const NewSubmission& s) {
    return logged([&] { return inner_->submit(s); });
}
std::string LoggedStore::enqueue(const std::string& playerId, const std::string& statistic,
                                 std::int64_t value, const std::string& recording) {
    return logged([&] { return inner_->enqueue(playerId, statistic, value, recording); });
}
std::optional<VerifyJob> LoggedStore::claim(const std::string& consumer, int waitMs) {
    return logged([&] { return inner_->claim(consumer, waitMs); });
}
std::optional<VerifyJob> LoggedStore::reclaim(const std::string& consumer) {
    return logged([&] { return inner_->reclaim(consumer); });
}
std::string LoggedStore::finish(const VerifyJob& job, bool verified, const std::string& reason) {
    return logged([&] { return inner_->finish(job, verified, reason); });
}
std::optional<Submission> LoggedStore::submission(const std::string& id) {
    return logged([&] { return inner_->submission(id); });
}
std::int64_t LoggedStore::queued() {
    return logged([&] { return inner_->queued(); });
}

}  // namespace qv::server
