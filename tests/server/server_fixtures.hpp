#pragma once
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A free TCP port on the loopback address (bound once and let go).
int freeLoopbackPort();

// A program started with its standard error going to a log file; SIGKILLed when dropped.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    pid_t pid() const { return pid_; }
    void kill(int signal);
    // Waits for it to end; its exit status, or -1 when a signal ended it.
    int wait();

  private:
    pid_t pid_ = -1;
};

// redis-server on a free loopback port with its append-only file (fsync on every write) in a
// folder of its own; it can be killed and started again on the same port and folder.
class RedisServer {
  public:
    // `extra` goes on its command line (such as "--replicaof", "127.0.0.1", "6380").
    explicit RedisServer(std::filesystem::path folder, std::vector<std::string> extra = {});
    ~RedisServer();
    void start();
    void killHard();          // SIGKILL, as a crash would
    void signal(int signal);  // SIGSTOP stalls it (and its replication link), SIGCONT goes on
    int port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  private:
    std::filesystem::path folder_;
    std::vector<std::string> extra_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

// A finished autoplay game recorded by the game's own headless runner from a data folder of its
// own (so from an install with its own device id).
struct RecordedGame {
    std::string deviceId;
    std::string recording;
    std::string clock;
};
RecordedGame recordAutoplayGame(const std::filesystem::path& dataDir, int seed);
// A finished autoplay game played as the game plays one with a ticket of the service: from the
// game scene, on the ticket's seed, its recording naming the ticket. A fresh install (its first
// game, with the tutorial).
RecordedGame recordTicketedGame(const std::filesystem::path& dataDir, const std::string& ticket);

// A recording of 600 steps written by hand, with the header the game writes for a game played
// with `ticket`; `lines` go after the header, or take the place of its line with the same key
// ("seed 2", "ticket " for none); a `frames` line among them ends it instead.
std::string handWrittenGame(const std::string& ticket, const std::string& lines = "");

// An install secret (64 hexadecimal digits) that stands for `name` in a test.
std::string secretFor(const std::string& name);

// Waits until something answers on the loopback port (up to a few seconds).
bool waitForPort(int port);

std::string readFile(const std::filesystem::path& file);

}  // namespace qv::test
