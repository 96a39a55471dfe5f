/*
 * Opens a TCP socket to a loopback port and speaks raw bytes over it, parsing just enough HTTP to
 * split the replies apart. The constructor binds, connects and then makes the socket non-blocking,
 * so sending and reading try the call first and wait in poll only when it cannot go on. Each timed
 * call turns its limit into one deadline at the start, which its later waits share. Bytes received
 * beyond one answer stay in pending_ for the next read.
 */
#include "server/raw_connection.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace qv::test {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    // Clamped at zero because poll takes a negative timeout as "wait forever".
    return int(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& from) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(std::uint16_t(port));
    // The local port is left at 0, so the system picks a free one and only the source address is
    // fixed.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    // Set only after connecting: a non-blocking connect would return before the connection stood.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(const std::string& bytes, std::chrono::milliseconds limit) {
    auto until = Clock::now() + limit;
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, msLeft(until)) <= 0) return false;
    }
    return fd_ >= 0;
}

bool RawConnection::readable() {
    pollfd p{fd_, POLLIN, 0};
    // Poll also reports a hang-up, so true can mean that the next receive finds the end of the
    // stream.
    return !pending_.empty() || (fd_ >= 0 && poll(&p, 1, 0) > 0);
}

RawConnection::Answer RawConnection::read(std::chrono::milliseconds limit, bool forHead) {
    auto until = Clock::now() + limit;
    Answer a;
    auto more = [&]() {
        char chunk[65536];
        while (fd_ >= 0) {
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                pending_.append(chunk, std::size_t(n));
                return true;
            }
            if (n == 0) return false;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, msLeft(until)) <= 0) return false;
        }
        return false;
    };
    std::size_t end;
    // On a timeout the partial head stays in pending_, and a later read can complete it.
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!more()) return a;
    std::string head = pending_.substr(0, end);
    pending_.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    std::string statusLine = head.substr(0, lineEnd);
    if (statusLine.size() < 12) return a;
    // In "HTTP/1.1 200 OK" the code starts at offset 9 and ends at 12, hence the length check.
    a.status = std::atoi(statusLine.c_str() + 9);
    while (lineEnd != std::string::npos) {
        std::size_t next = head.find("\r\n", lineEnd + 2);
        // On the last header next is npos, and the oversized count simply takes the rest of the
        // head.
        std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
        lineEnd = next;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // A HEAD answer may state a length although no body follows; waiting for it would use up the
    // limit.
    std::size_t length = !forHead && a.headers.count("content-length")
                             ? std::size_t(std::stoull(a.headers["content-length"]))
                             : 0;
    // If the body stops short, the answer keeps its status and whatever part arrived.
    while (pending_.size() < length)
        if (!more()) break;
    a.body = pending_.substr(0, length);
    pending_.erase(0, std::min(length, pending_.size()));
    return a;
}

bool RawConnection::closedWithin(std::chrono::milliseconds limit) {
    auto until = Clock::now() + limit;
    char chunk[65536];
    while (fd_ >= 0) {
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n == 0) return true;
        if (n < 0 && errno == ECONNRESET) return true;
        if (n > 0) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, msLeft(until)) <= 0) return false;
    }
    return true;
}

}  // namespace qv::test
