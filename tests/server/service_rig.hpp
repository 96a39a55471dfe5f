#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/services/temp_folder.hpp"
#include "ranking/sqlite_store.hpp"
#include "server/http_server.hpp"
#include "server/leaderboard_service.hpp"
#include "server/server_fixtures.hpp"
#include "server/verifier_pool.hpp"

namespace qv::test {

// At 43 characters it is above the 32 bytes that the server program asks for.
inline const std::string kSecret = "a test secret of more than thirty-two bytes";

// The whole service in this process on a free loopback port, over SQLite in a temporary
// folder, with its verifiers playing games again on threads of this process. Its clock is the
// system's moved on by `later`, which a test may set.
class ServiceRig {
  public:
    struct Options {
        double requestsPerSecond = 0;
        server::CorsPolicy cors;
        // Games recorded by a test take a fraction of a second: most tests let them count.
        bool allowFastGames = true;
        std::int64_t maxQueued = 0;
        int verifiers = 2;
        int pageCacheMs = 0;
        // Changes to the HTTP server's options (deadlines, limits, trusted proxies) and where
        // its log lines go (nowhere by default).
        std::function<void(server::HttpOptions&)> tuneHttp;
        server::HttpServer::LogLine log;
    };
    explicit ServiceRig(double requestsPerSecond = 0, server::CorsPolicy cors = {})
        : ServiceRig(withLimits(requestsPerSecond, std::move(cors))) {}
    explicit ServiceRig(Options o) {
        std::string error;
        store = ranking::SqliteStore::open(folder / "board.db", error);
        service = std::make_unique<server::LeaderboardService>(
            *store, std::get<server::TokenSigner>(server::TokenSigner::make(kSecret, 3600)),
            server::ServiceLimits{o.requestsPerSecond, o.pageCacheMs, o.maxQueued,
                                  o.allowFastGames},
            kSecret, [this] { return server::systemUnixSeconds() + later.load(); });
        server::HttpOptions options;
        options.port = 0;
        options.threads = 8;
        options.logRequests = bool(o.log);
        options.cors = std::move(o.cors);
        if (o.tuneHttp) o.tuneHttp(options);
        http = std::make_unique<server::HttpServer>(*service, options, o.log);
        http->bind();
        serving = std::thread([this] { http->serve(); });
        ranking::VerifyLimits limits;
        limits.ticketed = true;
        verifiers = std::make_unique<server::VerifierPool>(*store, o.verifiers, limits, nullptr);
        client = std::make_unique<httplib::Client>("127.0.0.1", http->port());
    }
    static Options withLimits(double requestsPerSecond, server::CorsPolicy cors) {
        Options o;
        o.requestsPerSecond = requestsPerSecond;
        o.cors = std::move(cors);
        return o;
    }
    ~ServiceRig() {
        store->stopClaims();
        verifiers->stop();
        http->stop();
        serving.join();
    }

    struct Answer {
        int status = 0;
        nlohmann::json body;
    };
    static Answer read(const httplib::Result& r) {
        if (!r) return {};
        return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
    }
    httplib::Headers auth(const std::string& token) const {
        return {{"Authorization", "Bearer " + token}};
    }
    Answer post(const std::string& path, const nlohmann::json& body,
                const std::string& token = "") {
        return read(client->Post(path.c_str(), token.empty() ? httplib::Headers{} : auth(token),
                                 body.dump(), "application/json"));
    }
    Answer postRaw(const std::string& path, const std::string& body,
                   const std::string& token = "") {
        return read(client->Post(path.c_str(), token.empty() ? httplib::Headers{} : auth(token),
                                 body, "application/json"));
    }
    Answer put(const std::string& path, const nlohmann::json& body, const std::string& token) {
        return read(client->Put(path.c_str(), auth(token), body.dump(), "application/json"));
    }
    Answer get(const std::string& path, const std::string& token = "") {
        return read(client->Get(path.c_str(), token.empty() ? httplib::Headers{} : auth(token)));
    }
    // Signs the install `name` in (with its secret) and gives its token.
    std::string signIn(const std::string& name) {
        return post("/v1/sign-in", {{"install_secret", secretFor(name)}}).body.value("token", "");
    }
    // A ticket for the player's next game.
    std::string ticket(const std::string& token) {
        return post("/v1/games", nlohmann::json::object(), token).body.value("ticket", "");
    }
    static std::string playerOf(const std::string& token) {
        return token.substr(0, token.find('.'));
    }
    // Waits for a queued submission's verdict.
    nlohmann::json verdict(const std::string& id, const std::string& token) {
        for (int i = 0; i < 400; ++i) {
            Answer a = get("/v1/submissions/" + id, token);
            if (a.body.value("status", "") != "queued") return a.body;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return {};
    }

    TempFolder folder;
    std::unique_ptr<ranking::SqliteStore> store;
    std::unique_ptr<server::LeaderboardService> service;
    std::unique_ptr<server::HttpServer> http;
    std::thread serving;
    std::unique_ptr<server::VerifierPool> verifiers;
    std::unique_ptr<httplib::Client> client;
    std::atomic<std::int64_t> later{0};
};

}  // namespace qv::test
