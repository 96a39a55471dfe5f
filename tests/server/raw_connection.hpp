#pragma once
#include <chrono>
#include <map>
#include <string>

namespace qv::test {

// A plain TCP connection to a loopback port, from a loopback address of the test's choosing
// (the whole of 127.0.0.0/8 is this machine), for what an HTTP client library will not send:
// half a request, pipelined requests, chunked bodies of any size, idle connections.
class RawConnection {
  public:
    RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all of it, waiting at most `limit`; false when the peer stopped taking it.
    bool send(const std::string& bytes,
              std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    struct Answer {
        int status = 0;                              // 0: none came
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    // The next answer, read within `limit` (a body by its Content-Length, none for a HEAD).
    Answer read(std::chrono::milliseconds limit = std::chrono::milliseconds(5000),
                bool head = false);
    // Whether the server closes the connection within `limit`, dropping whatever it sends.
    bool closedWithin(std::chrono::milliseconds limit);
    // Whether something can be read now, without waiting.
    bool readable();

  private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace qv::test
