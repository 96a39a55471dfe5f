#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ranking/store.hpp"
#include "ranking/verify_recording.hpp"

namespace qv::server {

class Metrics;

// Lets verifications run side by side, or one alone. A submission that was taken before and
// never finished may stop the process again; played alone, it takes no other one down with it.
class AloneGate {
  public:
    void enterShared();
    void leaveShared();
    // Waits until no verification runs and keeps new ones out until leaveAlone().
    void enterAlone();
    void leaveAlone();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    bool alone_ = false;
};

// Threads that take submissions from the store's queue, play each again in this process (an
// engine of its own per verification, within the step budget and wall time of `limits`) and
// record the verdict. HTTP requests never wait for them. A store that is down makes them wait
// and try again; a submission they took stays theirs until its verdict is written. Every
// quarter of a second one of them asks the store for a submission that another verifier took
// and never finished, and plays it alone.
class VerifierPool {
  public:
    using LogLine = std::function<void(const std::string&)>;
    // `metrics`, when given, counts each verdict with its time, and each time the store failed.
    VerifierPool(ranking::Store& store, int threads, ranking::VerifyLimits limits, LogLine log,
                 Metrics* metrics = nullptr);
    ~VerifierPool();
    // Takes no more submissions, lets the verifications under way finish, and ends the threads.
    void stop();

  private:
    void run(int index);
    bool reclaimDue();
    void verifyAndFinish(const ranking::VerifyJob& job);
    void pause();
    ranking::Store& store_;
    ranking::VerifyLimits limits_;
    LogLine log_;
    Metrics* metrics_;
    std::atomic<bool> stopping_{false};
    // One reclaimed submission at a time in this pool.
    std::atomic<bool> reclaiming_{false};
    std::atomic<std::chrono::steady_clock::rep> nextReclaim_{0};
    AloneGate gate_;
    std::vector<std::thread> threads_;
};

}  // namespace qv::server
