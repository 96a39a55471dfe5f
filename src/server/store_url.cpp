#include "server/store_url.hpp"

#include <charconv>

#include "ranking/sqlite_store.hpp"
#include "server/redis_store.hpp"

namespace qv::server {

std::variant<std::unique_ptr<Store>, std::string> openStore(const std::string& url,
                                                            const StoreOptions& options) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) return std::string("sqlite: needs a file, as in sqlite:/var/lib/q.db");
        std::string error;
        auto store = ranking::SqliteStore::open(path, error, options.reclaimAfterMs);
        if (!store) return error;
        return std::unique_ptr<Store>(std::move(store));
    }
    if (url.rfind("redis://", 0) == 0) {
        std::string rest = url.substr(8);
        int db = 0;
        if (auto slash = rest.find('/'); slash != std::string::npos) {
            std::string dbText = rest.substr(slash + 1);
            rest.resize(slash);
            auto r = std::from_chars(dbText.data(), dbText.data() + dbText.size(), db);
            if (!dbText.empty() && (r.ec != std::errc() || r.ptr != dbText.data() + dbText.size()))
                return "redis: bad database number \"" + dbText + "\"";
        }
        std::string host = rest;
        int port = 6379;
        if (auto colon = rest.rfind(':'); colon != std::string::npos) {
            host = rest.substr(0, colon);
            std::string portText = rest.substr(colon + 1);
            auto r = std::from_chars(portText.data(), portText.data() + portText.size(), port);
            if (r.ec != std::errc() || r.ptr != portText.data() + portText.size() || port < 1 ||
                port > 65535)
                return "redis: bad port \"" + portText + "\"";
        }
        if (host.empty()) return std::string("redis: needs a host, as in redis://127.0.0.1:6379");
        return std::unique_ptr<Store>(std::make_unique<RedisStore>(
            host, port, db, options.reclaimAfterMs, options.redisPassword));
    }
    return "unknown store \"" + url + "\" (use sqlite:PATH or redis://HOST:PORT)";
}

}  // namespace qv::server
