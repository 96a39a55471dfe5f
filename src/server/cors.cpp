#include "server/cors.hpp"

#include <algorithm>
#include <regex>

namespace qv::server {

std::optional<std::string> CorsPolicy::check(const std::vector<std::string>& origins) {
    // Lower-case scheme and host (as browsers send them), a name, an IPv4 or a bracketed IPv6
    // address, and a port of 1 to 5 digits.
    static const std::regex shape(
        R"(^https?://([a-z0-9]([a-z0-9-]*[a-z0-9])?(\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*|\[[0-9a-f:.]+\])(:[0-9]{1,5})?$)");
    for (const std::string& o : origins) {
        if (o == "*" || o == "null")
            return "\"" + o +
                   "\" is not allowed as an origin: name each page's origin, such as "
                   "https://game.example.org";
        if (!std::regex_match(o, shape))
            return "\"" + o +
                   "\" is not an origin: expected http(s)://HOST or http(s)://HOST:PORT in "
                   "lower case, with nothing after it";
        bool ownPort = (o.rfind("http://", 0) == 0 && o.ends_with(":80")) ||
                       (o.rfind("https://", 0) == 0 && o.ends_with(":443"));
        if (ownPort)
            return "\"" + o +
                   "\" names the scheme's own port, which a browser leaves out: drop the port";
    }
    return std::nullopt;
}

bool CorsPolicy::allows(std::string_view origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace qv::server
