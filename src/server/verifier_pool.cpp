/*
 * Runs threads that each loop between two sources of work: now and then an unfinished submission
 * to reclaim, otherwise a newly claimed one. Both end in verifyAndFinish(), which replays the
 * submission and writes its verdict; the gate lets claimed ones overlap and makes a reclaimed one
 * run by itself. The threads share the gate, the stop flag and the two atomics that ration
 * reclaiming. An unreachable store leads to a pause and another try until stop() is called.
 */
#include "server/verifier_pool.hpp"

#include <unistd.h>

#include <cstdio>

#include "server/metrics.hpp"

namespace qv::server {

using ranking::StoreUnavailable;
using ranking::Verdict;
using ranking::VerifyJob;

void AloneGate::enterShared() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !alone_; });
    ++running_;
}

void AloneGate::leaveShared() {
    std::lock_guard lock(mutex_);
    --running_;
    // Wakes everyone, because threads waiting to enter and one waiting for running_ to reach 0
    // share this condition variable.
    changed_.notify_all();
}

void AloneGate::enterAlone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !alone_; });
    // Set before waiting for the running ones, so that newcomers are held back and running_ can
    // only fall. Waiting first would let a steady stream of shared entries keep this thread out.
    alone_ = true;
    changed_.wait(lock, [this] { return running_ == 0; });
}

void AloneGate::leaveAlone() {
    std::lock_guard lock(mutex_);
    alone_ = false;
    changed_.notify_all();
}

namespace {

// How often the pool asks for submissions other verifiers left unfinished.
constexpr auto kReclaimEvery = std::chrono::milliseconds(250);
// How long a verifier waits for a new submission before it looks again.
constexpr int kClaimWaitMs = 500;

}  // namespace

VerifierPool::VerifierPool(ranking::Store& store, int threads, ranking::VerifyLimits limits,
                           LogLine log, Metrics* metrics)
    : store_(store), limits_(limits), log_(std::move(log)), metrics_(metrics) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { run(i); });
}

VerifierPool::~VerifierPool() {
    stop();
}

// May be called again, as the destructor does after an explicit stop(): threads already joined are
// skipped.
void VerifierPool::stop() {
    stopping_ = true;
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

// Called each time the store could not be reached.
void VerifierPool::pause() {
    if (metrics_) metrics_->storeError("verifier");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool VerifierPool::reclaimDue() {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto due = nextReclaim_.load();
    if (now < due) return false;
    auto next =
        now +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kReclaimEvery).count();
    // Threads that read the same `due` compete here and one wins, so each interval gives one turn.
    // With due at 1000 ms and now at 1010 ms, the winner moves it to 1260 ms and the others get
    // false.
    return nextReclaim_.compare_exchange_strong(due, next);
}

void VerifierPool::run(int index) {
    char host[256] = "host";
    // The array is zero-filled after "host" and its last byte is not offered, so a name cut short
    // still ends in a zero.
    gethostname(host, sizeof host - 1);
    std::string consumer =
        std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(index);
    while (!stopping_) {
        // A reclaimed replay can outlast the interval, so winning the turn is not enough: the flag
        // keeps a second one from starting. A thread that finds it set leaves it to its owner and
        // goes on to claim.
        if (reclaimDue() && !reclaiming_.exchange(true)) {
            std::optional<VerifyJob> left;
            try {
                // A failure here needs no pause: `left` stays empty and the thread falls through
                // to claim(), which has its own.
                left = store_.reclaim(consumer);
            } catch (const StoreUnavailable&) {
            }
            if (left) {
                gate_.enterAlone();
                verifyAndFinish(*left);
                gate_.leaveAlone();
                // There may be more of them: look again at once.
                nextReclaim_ = 0;
            }
            reclaiming_ = false;
            if (left) continue;
        }
        std::optional<VerifyJob> job;
        try {
            job = store_.claim(consumer, kClaimWaitMs);
        } catch (const StoreUnavailable&) {
            pause();
            continue;
        }
        if (!job) continue;
        gate_.enterShared();
        verifyAndFinish(*job);
        gate_.leaveShared();
    }
}

void VerifierPool::verifyAndFinish(const VerifyJob& job) {
    // This verdict stands for a job with an empty id, which is not replayed but still finished, as
    // rejected.
    Verdict verdict{false, "the submission was lost"};
    if (!job.id.empty()) {
        // Started outside the retry loop, so the reported time includes pauses for an unreachable
        // store.
        auto started = std::chrono::steady_clock::now();
        for (;;) {
            try {
                verdict = ranking::verifySubmission(store_, job, limits_);
                break;
            } catch (const StoreUnavailable&) {
                // Leaves without a verdict, so the submission stays unfinished and can be
                // reclaimed later.
                if (stopping_) return;
                pause();
            }
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (metrics_) metrics_->verification(ms / 1000, verdict.verified);
        if (log_) {
            char took[32];
            std::snprintf(took, sizeof took, "%.2f ms", ms);
            log_("verify submission " + job.id + " player " + job.playerId + " value " +
                 std::to_string(job.value) +
                 (job.takes > 1 ? " (take " + std::to_string(job.takes) + ")" : "") + ": " +
                 (verdict.verified ? "verified" : "rejected (" + verdict.reason + ")") + " in " +
                 took);
        }
    }
    // The verdict is written even if the store went down meanwhile: the submission stays
    // claimed by this verifier until the store takes it.
    for (;;) {
        // Only the write is repeated, not the replay. The stop flag is read after a failure, so a
        // verdict reached during stop() still gets one attempt.
        try {
            store_.finish(job, verdict.verified, verdict.reason);
            return;
        } catch (const StoreUnavailable&) {
            if (stopping_) return;
            pause();
        }
    }
}

}  // namespace qv::server
