#include <sys/random.h>

#include <cerrno>

#include "ranking/store.hpp"

namespace qv::ranking {

std::string newPlayerId() {
    // The kernel's random source: a player id must not be guessable from another one.
    unsigned char bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw StoreUnavailable("no random source");
        got += std::size_t(n);
    }
    static const char* digits = "0123456789ABCDEF";
    std::string id;
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

}  // namespace qv::ranking
