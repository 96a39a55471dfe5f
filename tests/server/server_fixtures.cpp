/*
 * Runs real programs as child processes for the server tests and turns what they leave on disk
 * into values a test can compare. ChildProcess owns one pid from spawn to reaping, and both
 * RedisServer and the two game recorders are built on it. Servers are started on a port picked
 * beforehand and then polled until they answer; games are waited for, and their recording, device
 * id and final clock are read back from the data folder. The text helpers build replays and
 * secrets without running anything.
 */
#include "server/server_fixtures.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/backend/game_ticket.hpp"
#include "server/redis_store.hpp"

extern char** environ;

namespace qv::test {

// Port 0 makes the kernel pick an unused port at bind, and getsockname then reads which one it
// was. The socket is closed so that the program under test can bind the same number itself.
int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Makes 200 tries 25 ms apart, so about 5 s when connections are refused at once. Each try needs a
// new socket, because one whose connect failed cannot be relied on for another attempt.
bool waitForPort(int port) {
    for (int i = 0; i < 200; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(std::uint16_t(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// argv must hold at least the program, given as a path: posix_spawn does not search PATH. The
// arrays below only borrow their strings, which is enough because the child has its own copy once
// the spawn returns.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
                           const std::vector<std::string>& extraEnvironment) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The extra variables go before the inherited ones, so a lookup that takes the first match
    // finds the test's value.
    std::vector<std::string> envStrings(extraEnvironment);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    // Pointers are taken only after envStrings is complete; growing it later could move the
    // strings and leave these dangling.
    std::vector<char*> env;
    for (std::string& e : envStrings) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending keeps the earlier output when a server is started again on the same log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. Throwing here means the
    // destructor never runs, so no pid is signalled.
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

// SIGKILL cannot be caught and also ends a process stopped by SIGSTOP, so the wait that follows
// finishes and leaves no zombie.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

// Sends the signal without reaping. After wait() it does nothing, since the system may have given
// the old pid to another process.
void ChildProcess::kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

// A second call returns -1 at once, because the first one already collected the status. An exit
// with 2 gives 2; an end by SIGKILL gives -1.
int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The port is chosen once, here, so url() stays valid across every later start().
RedisServer::RedisServer(std::filesystem::path folder, std::vector<std::string> extra)
    : folder_(std::move(folder)), extra_(std::move(extra)), port_(freeLoopbackPort()) {
    start();
}

RedisServer::~RedisServer() = default;

void RedisServer::start() {
    // Kills and reaps a server that is still running, so that its port and folder are free for the
    // new one.
    process_.reset();
    std::vector<std::string> argv{"/usr/bin/redis-server", "--port", std::to_string(port_),
                                  "--bind", "127.0.0.1", "--dir", folder_.string(), "--appendonly",
                                  "yes", "--appendfsync", "always", "--save", "",
                                  "--protected-mode", "yes",
                                  // A replica gets its first copy at once, not 5 s later.
                                  "--repl-diskless-sync-delay", "0"};
    argv.insert(argv.end(), extra_.begin(), extra_.end());
    process_ = std::make_unique<ChildProcess>(argv, folder_ / "redis.log");
    if (!waitForPort(port_)) throw std::runtime_error("redis-server did not start");
    // The port answers before the append-only file is loaded; PING says LOADING until then.
    // A replica is ready once it holds its primary's data: until then no write can wait for it.
    std::string password;
    bool replica = false;
    // An option's value is the element after it: {"--requirepass", "pw"} sets password to "pw" at
    // i = 0. Writing i + 1 < size() also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < extra_.size(); ++i) {
        if (extra_[i] == "--requirepass") password = extra_[i + 1];
        if (extra_[i] == "--replicaof") replica = true;
    }
    // Each probe opens its own connection and allows 0.3 s for connecting and for each reply, so a
    // stalled server cannot block it for long. A missing reply counts as not ready.
    auto ready = [&] {
        timeval timeout{0, 300000};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, timeout);
        bool up = false;
        if (c && !c->err) {
            redisSetTimeout(c, timeout);
            // With a password set, the probe has to authenticate first, or the server answers the
            // next command with an error.
            if (!password.empty()) freeReplyObject(redisCommand(c, "AUTH %s", password.c_str()));
            auto* r =
                static_cast<redisReply*>(redisCommand(c, replica ? "INFO replication" : "PING"));
            up = r && r->type != REDIS_REPLY_ERROR &&
                 (!replica ||
                  std::string(r->str, r->len).find("master_link_status:up") != std::string::npos);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return up;
    };
    // Up to 400 probes with 25 ms between them, at least 10 s in all. start() returns normally
    // even when they run out.
    for (int i = 0; i < 400 && !ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

void RedisServer::signal(int signal) {
    process_->kill(signal);
}

// Waits for the death, so the process is gone on return and start() can follow directly.
void RedisServer::killHard() {
    process_->kill(SIGKILL);
    process_->wait();
}

// A file that cannot be opened reads as an empty string, which lets callers poll a log before it
// exists.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A ticket that cannot be read gives seed 0 instead of an error, so tests can write games around
// bad tickets.
std::string handWrittenGame(const std::string& ticket, const std::string& lines) {
    auto t = readTicketFields(ticket);
    std::map<std::string, std::string> header{{"seed", std::to_string(t ? t->seed : 0)},
                                              {"screen", "1920 1080"},
                                              {"fps", "60"},
                                              {"scene", "game"},
                                              {"ticket", ticket}};
    std::string rest;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // "seed 2" splits into key "seed" and value "2". A header key needs its space even with no
        // value: "ticket " empties the entry, while "ticket" alone makes substr throw.
        std::string key = line.substr(0, line.find(' '));
        if (header.count(key))
            header[key] = line.substr(key.size() + 1);
        else
            rest += line + "\n";
    }
    std::string out = "quorvane-replay 2\n";
    // The order is spelled out because the map would give its keys alphabetically. Emptied entries
    // are left out.
    for (const char* key : {"seed", "screen", "fps", "scene", "ticket"})
        if (!header[key].empty()) out += std::string(key) + " " + header[key] + "\n";
    // A `frames` line of its own ends it instead.
    return out + rest + (rest.find("frames ") == std::string::npos ? "frames 600\n" : "");
}

// Writes each byte as two digits and pads with zeros: "al" becomes "616c" and 60 zeros. The same
// name always gives the same secret, and names are told apart by their first 32 bytes.
std::string secretFor(const std::string& name) {
    static const char* digits = "0123456789abcdef";
    std::string secret;
    for (unsigned char c : name) {
        secret += digits[c >> 4];
        secret += digits[c & 15];
    }
    secret.resize(64, '0');
    return secret;
}

RecordedGame recordTicketedGame(const std::filesystem::path& dataDir, const std::string& ticket) {
    std::optional<GameTicket> t = readTicketFields(ticket);
    if (!t) throw std::runtime_error("not a ticket: " + ticket);
    std::filesystem::create_directories(dataDir);
    std::filesystem::path trace = dataDir / "trace.jsonl", file = dataDir / "game.qvreplay";
    ChildProcess game(
        {QV_GAME_BINARY, "--headless", "--autoplay", "--scene", "game", "--seed",
         std::to_string(t->seed), "--data-dir", dataDir.string(), "--until", "game_over", "--trace",
         trace.string(), "--record", file.string(), "--offline"},
        dataDir / "game.log");
    // Covers both a failing exit status and an end by signal, which wait() reports as -1.
    if (game.wait() != 0) throw std::runtime_error("the game did not run");
    RecordedGame g;
    g.deviceId = readFile(dataDir / "device-id");
    while (!g.deviceId.empty() && g.deviceId.back() == '\n') g.deviceId.pop_back();
    g.recording = readFile(file);
    // The header names the ticket, as the game's own recording of a ticketed game does.
    std::size_t afterFps = g.recording.find('\n', g.recording.find("\nfps ") + 1) + 1;
    g.recording.insert(afterFps, "ticket " + ticket + "\n");
    std::string lines = readFile(trace);
    auto at = lines.find("\"event\":\"game_over\",\"clock\":\"");
    if (at == std::string::npos) throw std::runtime_error("no game ended");
    at += std::string("\"event\":\"game_over\",\"clock\":\"").size();
    // Takes the text up to the closing quote, so a trace with "clock":"4500" gives 4500, kept as a
    // string.
    g.clock = lines.substr(at, lines.find('"', at) - at);
    return g;
}

RecordedGame recordAutoplayGame(const std::filesystem::path& dataDir, int seed) {
    std::filesystem::create_directories(dataDir);
    std::filesystem::path trace = dataDir / "trace.jsonl";
    ChildProcess game(
        {QV_GAME_BINARY, "--headless", "--autoplay", "--seed", std::to_string(seed), "--data-dir",
         dataDir.string(), "--until", "game_over", "--trace", trace.string(), "--offline"},
        dataDir / "game.log");
    if (game.wait() != 0) throw std::runtime_error("the game did not run");
    RecordedGame g;
    g.deviceId = readFile(dataDir / "device-id");
    while (!g.deviceId.empty() && g.deviceId.back() == '\n') g.deviceId.pop_back();
    // No --record is passed here, so the recording comes from the replays folder inside the data
    // folder.
    g.recording = readFile(dataDir / "replays" / "last.qvreplay");
    std::string lines = readFile(trace);
    auto at = lines.find("\"event\":\"game_over\",\"clock\":\"");
    if (at == std::string::npos) throw std::runtime_error("no game ended");
    at += std::string("\"event\":\"game_over\",\"clock\":\"").size();
    g.clock = lines.substr(at, lines.find('"', at) - at);
    return g;
}

}  // namespace qv::test
