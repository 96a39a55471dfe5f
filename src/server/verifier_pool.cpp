/*
 * Runs the threads that carry submissions from the queue to a verdict. Each thread loops on its
 * own: claim a job, look up its player, replay the recording in a child process, judge the report
 * and write the verdict back. The threads share the store and the stop flag, and a stop takes
 * effect between these steps, not in the middle of a replay.
 */
#include "server/verifier_pool.hpp"

#include <unistd.h>

#include <chrono>

namespace qv::server {

// The first rule that fails gives the reason. Whether it played comes first, because the other
// fields are filled only then.
Verdict judge(const VerifyJob& job, const std::string& customId, const ReplayReport& report) {
    if (!report.played) return {false, report.error};
    // An empty device id is refused by itself, so it can't match an empty custom id.
    if (report.deviceId.empty() || report.deviceId != customId)
        return {false, "the recording was made by another install"};
    // This must precede the count of games: the child doesn't replay at another step rate and
    // reports no games, which would give a misleading reason.
    if (report.fps != 60) return {false, "the recording was not played at 60 steps a second"};
    if (report.gamesEnded == 0) return {false, "no game ends in the recording"};
    // The clock is compared as text, so a value of 95 matches "95" but not "095".
    if (report.lastClock != std::to_string(job.value))
        return {false, "the replayed game ended at " + report.lastClock + ", not at " +
                           std::to_string(job.value)};
    return {true, ""};
}

VerifierPool::VerifierPool(Store& store, std::string executable, int threads, int timeoutMs,
                           LogLine log)
    : store_(store),
      executable_(std::move(executable)),
      timeoutMs_(timeoutMs),
      log_(std::move(log)) {
    // The threads start in the body, once every member that run() reads has been set up.
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { run(i); });
}

VerifierPool::~VerifierPool() {
    stop();
}

// Returns only when every thread has ended, which can take as long as a running replay. A second
// call finds nothing left to join, so the destructor may follow an explicit stop.
void VerifierPool::stop() {
    stopping_ = true;
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void VerifierPool::run(int index) {
    char host[256] = "host";
    // The last byte stays zero, so a name that is cut short still ends properly.
    gethostname(host, sizeof host - 1);
    std::string consumer =
        std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(index);
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    while (!stopping_) {
        std::optional<VerifyJob> job;
        try {
            job = store_.claim(consumer, 500);
        } catch (const StoreUnavailable& e) {
            pause();
            continue;
        }
        // The wait in claim is limited to half a second so that an idle thread soon sees the stop
        // flag.
        if (!job) continue;
        Verdict verdict{false, "the submission was lost"};
        if (!job->id.empty()) {
            std::optional<Player> player;
            for (;;) {
                try {
                    player = store_.player(job->playerId);
                    break;
                } catch (const StoreUnavailable&) {
                    // While the store is down, a stop abandons the job without a verdict, as
                    // stop() would otherwise wait for the store's return.
                    if (stopping_) return;
                    pause();
                }
            }
            auto started = std::chrono::steady_clock::now();
            ReplayReport report = replayInChild(executable_, job->recording, timeoutMs_);
            verdict = player ? judge(*job, player->customId, report)
                             : Verdict{false, "the player is unknown"};
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  started)
                            .count();
            if (log_)
                log_("verify submission " + job->id + " player " + job->playerId + " value " +
                     std::to_string(job->value) + ": " +
                     (verdict.verified ? "verified" : "rejected (" + verdict.reason + ")") +
                     " in " + std::to_string(ms) + " ms");
        }
        // The verdict is written even if the store went down meanwhile: the submission stays
        // claimed by this verifier until the store takes it.
        for (;;) {
            try {
                store_.finish(*job, verdict.verified, verdict.reason);
                break;
            } catch (const StoreUnavailable&) {
                if (stopping_) return;
                pause();
            }
        }
    }
}

}  // namespace qv::server
