// What the HTTP layer reads from a request before the service sees it: the target's path and
// query (percent-decoded), the client's address behind trusted load balancers from
// X-Forwarded-For, and the escaped text of the log line. The input is three lines: the peer's
// address, an X-Forwarded-For value, and the request target. Whatever it is, a log text is
// printable ASCII only, and the client is the peer or an address that reads back as itself.
#include <cstdlib>
#include <string>
#include <variant>

#include "server/client_address.hpp"
#include "server/request_text.hpp"

namespace {

const qv::server::TrustedProxies& proxies() {
    static const qv::server::TrustedProxies p = std::get<qv::server::TrustedProxies>(
        qv::server::TrustedProxies::make({"10.0.0.0/8", "127.0.0.1", "fd00::/8"}));
    return p;
}

void checkLogSafe(const std::string& text) {
    for (char c : qv::server::logSafe(text))
        if (c < 0x20 || c > 0x7e) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto first = input.find('\n');
    auto second = first == std::string::npos ? first : input.find('\n', first + 1);
    std::string peer = input.substr(0, first);
    std::string forwarded =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    std::string target = second == std::string::npos ? "" : input.substr(second + 1);

    std::string client = proxies().clientOf(peer, {forwarded, forwarded});
    if (client != peer) {
        auto a = qv::server::IpAddress::parse(client);
        if (!a || a->text() != client) std::abort();
    }
    checkLogSafe(client);
    std::string path = qv::server::decodedPath(target);
    if (path.size() > target.size()) std::abort();  // decoding never lengthens
    checkLogSafe(path);
    for (const auto& [name, value] : qv::server::queryParameters(target)) {
        checkLogSafe(name);
        checkLogSafe(value);
    }
    std::variant<qv::server::TrustedProxies, std::string> made =
        qv::server::TrustedProxies::make({peer, forwarded});
    (void)made;
    return 0;
}
