#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "server/store.hpp"
#include "server/verifier_process.hpp"

namespace qv::server {

struct Verdict {
    bool verified = false;
    std::string reason;
};

// The rules a re-played recording must meet for its value to count.
Verdict judge(const VerifyJob& job, const std::string& customId, const ReplayReport& report);

// Threads that take submissions from the store's queue, re-play each in a child process and
// record the verdict. HTTP requests never wait for them. A store that is down makes them wait
// and try again; a submission they took stays theirs until its verdict is written.
class VerifierPool {
  public:
    using LogLine = std::function<void(const std::string&)>;
    VerifierPool(Store& store, std::string executable, int threads, int timeoutMs, LogLine log);
    ~VerifierPool();
    void stop();

  private:
    void run(int index);
    Store& store_;
    std::string executable_;
    int timeoutMs_;
    LogLine log_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

}  // namespace qv::server
