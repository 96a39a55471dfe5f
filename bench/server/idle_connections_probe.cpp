// How long one request to quorvane-server takes while many idle connections are open from other
// addresses: opens --idle connections (spread over 127.0.0.2 onwards, --per-address each), then
// times --probes requests, each on a new connection from 127.0.0.1, and prints the figures.
// Loopback only; every loop is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns a connected descriptor that the caller must close, or -1 once nothing is left open. The
// local port stays zero, so bind lets the kernel pick a free one on the chosen source address.
int connectFrom(const std::string& from, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(std::uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One request on a new connection; milliseconds until the whole answer was read, or -1.
double probe(int port, const std::string& target) {
    // The clock starts before the socket exists, so connecting from the probe's own address is
    // part of the time.
    auto start = Clock::now();
    int fd = connectFrom("127.0.0.1", port);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a connection the server has already closed into a failed send; otherwise
    // SIGPIPE would end the whole run.
    if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())) {
        close(fd);
        return -1;
    }
    char buf[65536];
    bool answered = false;
    // The request asks for Connection: close, so the end of the answer is the server closing its
    // side, seen as recv returning 0.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;  // ten seconds: counted as no answer
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0 && !answered) answered = std::strncmp(buf, "HTTP/1.1 200", 12) == 0;
        if (n <= 0) break;
    }
    close(fd);
    if (!answered) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void report(const char* what, const std::vector<double>& ms, int failed) {
    if (ms.empty()) {
        std::printf("%s: no request answered (%d failed)\n", what, failed);
        return;
    }
    std::printf("%s: %zu requests, p50 %.3f ms, p99 %.3f ms, max %.3f ms, %d failed\n", what,
                ms.size(), percentile(ms, 0.5), percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()), failed);
}

// Runs the requests one after another, so they never compete with each other. Failures are left
// out of the times and counted in failed, which is reset here so that main can pass the same
// variable twice.
std::vector<double> probes(int port, const std::string& target, int count, int& failed) {
    std::vector<double> ms;
    failed = 0;
    for (int i = 0; i < count; ++i) {
        double t = probe(port, target);
        if (t < 0)
            ++failed;
        else
            ms.push_back(t);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, idle = 10000, perAddress = 100, count = 200;
    std::string target = "/health/live";
    // Arguments are read in pairs of flag and value; a last flag without a value is ignored, as is
    // an unknown pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--port") port = std::atoi(argv[i + 1]);
        if (flag == "--idle") idle = std::atoi(argv[i + 1]);
        // At least 1, since the connection number is divided by it below.
        if (flag == "--per-address") perAddress = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--probes") count = std::atoi(argv[i + 1]);
        if (flag == "--target") target = argv[i + 1];
    }
    if (port <= 0 || idle < 0 || idle > 60000 || count <= 0 || count > 100000) {
        std::fprintf(stderr,
                     "usage: idle_connections_probe --port P [--idle N (<= 60000)] "
                     "[--per-address N] [--probes N] [--target PATH]\n");
        return 2;
    }
    // Each idle connection holds a descriptor in this process until the end, so the soft limit is
    // raised to the hard one.
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);

    int failed = 0;
    // The baseline has to be measured before the idle connections open, so the two reports differ
    // by their presence.
    std::vector<double> alone = probes(port, target, count, failed);
    report("without idle connections", alone, failed);
    std::vector<int> held;
    held.reserve(std::size_t(idle));
    auto openStart = Clock::now();
    for (int i = 0; i < idle; ++i) {
        int n = i / perAddress;  // 127.0.0.2 onwards, 250 addresses to a third octet
        std::string from = "127.0." + std::to_string(n / 250) + "." + std::to_string(2 + n % 250);
        int fd = connectFrom(from, port);
        if (fd < 0) {
            std::fprintf(stderr, "connection %d from %s: %s\n", i, from.c_str(),
                         std::strerror(errno));
            // The run goes on with the connections opened so far, and the later lines print that
            // number instead of --idle.
            break;
        }
        held.push_back(fd);
    }
    double openMs = std::chrono::duration<double, std::milli>(Clock::now() - openStart).count();
    std::printf("opened %zu idle connections in %.0f ms\n", held.size(), openMs);
    std::string what = "with " + std::to_string(held.size()) + " idle connections";
    std::vector<double> withIdle = probes(port, target, count, failed);
    report(what.c_str(), withIdle, failed);
    // Still open at the end: the server kept them all the while.
    int stillOpen = 0;
    for (int fd : held) {
        pollfd p{fd, POLLIN, 0};
        char c;
        // A quiet open connection has nothing to report, so poll returns 0 at once. One the server
        // closed is readable but recv gives 0, or -1 after a reset, and is not counted.
        if (poll(&p, 1, 0) == 0 || recv(fd, &c, 1, MSG_DONTWAIT) > 0) ++stillOpen;
        close(fd);
    }
    std::printf("%d of them still open at the end\n", stillOpen);
    return 0;
}
