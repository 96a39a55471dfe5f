/*
 * Runs the verifier program on one recording and turns its output into a report. The recording
 * goes down one pipe to the child's standard input, and the answer comes back up another until the
 * child closes it or time runs out. The child is then reaped, and its exit status is checked
 * before its JSON is read. Each failure leaves `played` false and puts the cause in `error`.
 */
#include "server/verifier_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

extern char** environ;

namespace qv::server {

namespace {

// One write may take only part of the data, so the loop moves on by what was accepted. A signal
// that interrupts it is no failure.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace

ReplayReport replayInChild(const std::string& executable, const std::string& recording,
                           int timeoutMs) {
    ReplayReport report;
    int in[2], out[2];
    // Close-on-exec keeps these ends out of children that other threads spawn at the same time. A
    // stray copy of the write end would keep this child from seeing the end of its input. The
    // copies made by dup2 as 0 and 1 don't carry the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0) {
        report.error = "cannot start a verifier";
        return report;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        report.error = "cannot start a verifier";
        return report;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string flag = "--verify-recording";
    char* argv[] = {const_cast<char*>(executable.c_str()), flag.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends; with its own copy of out[1] open, the read loop would
    // never reach the end of the output.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        // posix_spawn returns the error number itself, so errno isn't consulted.
        report.error = "cannot start the verifier " + executable + ": " + std::strerror(rc);
        return report;
    }
    // A recording is far smaller than the pipe's buffer plus what the child reads at once; a
    // child that dies early makes the write fail, which the report below then says.
    signal(SIGPIPE, SIG_IGN);
    writeAll(in[1], recording.data(), recording.size());
    // The child reads to the end of its input before it plays, so it starts only after this close.
    close(in[1]);

    std::string answer;
    // One deadline covers the whole answer: with a limit of 10000 ms and 4000 gone, the next poll
    // waits at most 6000.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, std::size_t(n));
    }
    close(out[0]);
    // The kill must come before waitpid, which would otherwise last as long as the child does.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, because a killed child would also fail that check and get the
    // vaguer message.
    if (timedOut) {
        report.error = "the recording took too long to play";
        return report;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report.error = "the recording could not be played (the verifier stopped)";
        return report;
    }
    // With exceptions off, broken or empty text gives a discarded value, which is not an object.
    auto json = nlohmann::json::parse(answer, nullptr, false);
    if (!json.is_object()) {
        report.error = "the verifier gave no report";
        return report;
    }
    if (json.contains("error")) {
        report.error = json["error"].get<std::string>();
        return report;
    }
    // Set even when the child skipped the replay for its step rate; the missing games and clock
    // then fall back to 0 and empty text.
    report.played = true;
    report.deviceId = json.value("device", "");
    report.fps = json.value("fps", 0);
    report.gamesEnded = json.value("games", 0);
    report.lastClock = json.value("clock", "");
    return report;
}

}  // namespace qv::server
