/*
 * Starts the real server as a child process and talks to it over HTTP the way a game client would.
 * A test usually calls play(), which signs in, gets a ticket and records a game on it, then
 * submit() to send the result and board() to read the ranking. Failed requests come back as 0, an
 * empty string or an empty map, so a test can go on asking after crash().
 */
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/server_fixtures.hpp"

namespace qv::test {

// The real quorvane-server program on a free loopback port, and a client of it (one thread at
// a time).
class ServerProcess {
  public:
    // The folder must already exist, since the secret and the log are written into it.
    ServerProcess(const std::filesystem::path& folder, const std::string& store, int verifiers,
                  std::vector<std::string> extra = {}, std::vector<std::string> environment = {})
        : port_(freeLoopbackPort()) {
        std::filesystem::path secret = folder / "secret";
        // The temporary stream is closed at the end of this statement, so the secret is on disk
        // before the server starts reading it.
        std::ofstream(secret) << "a test secret of more than thirty-two bytes\n";
        // --allow-fast-games matters to play(): its games run headless and may be submitted sooner
        // than real-time play would allow.
        std::vector<std::string> argv{QV_SERVER_BINARY,
                                      "--listen",
                                      "127.0.0.1:" + std::to_string(port_),
                                      "--store",
                                      store,
                                      "--secret-file",
                                      secret.string(),
                                      "--verifiers",
                                      std::to_string(verifiers),
                                      "--reclaim-after-ms",
                                      "500",
                                      "--rate-limit",
                                      "0",
                                      "--page-cache-ms",
                                      "0",
                                      "--allow-fast-games"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ChildProcess>(argv, folder / "server.log", environment);
        // A constructor cannot use ASSERT_TRUE, which returns from the function. A server that
        // does not answer is recorded as a failure and construction goes on.
        EXPECT_TRUE(waitForPort(port_));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(10, 0);
    }
    // Waiting after the kill means the server is really gone when this returns, and the destructor
    // of process_ then has nothing left to do.
    void crash() { process_->kill(SIGKILL), process_->wait(); }
    int port() const { return port_; }

    // Gives 0 when no HTTP response came at all, which no real status can be mistaken for.
    int status(const std::string& path) {
        auto r = client_->Get(path.c_str());
        return r ? r->status : 0;
    }
    // The secret is derived from the name, so signing in twice with one name presents the same
    // install.
    std::string signIn(const std::string& name) {
        auto r =
            client_->Post("/v1/sign-in", nlohmann::json{{"install_secret", secretFor(name)}}.dump(),
                          "application/json");
        return r && r->status == 200 ? nlohmann::json::parse(r->body)["token"].get<std::string>()
                                     : "";
    }
    std::string ticket(const std::string& token) {
        auto r = client_->Post("/v1/games", {{"Authorization", "Bearer " + token}}, "{}",
                               "application/json");
        return r && r->status == 200 ? nlohmann::json::parse(r->body)["ticket"].get<std::string>()
                                     : "";
    }
    // A signed-in install and the game it played with a ticket of this server.
    struct Played {
        std::string token;
        RecordedGame game;
        std::string ticket;
    };
    // The order is fixed: the ticket needs the token, and the game is played on the ticket's seed.
    // Each name gets its own data folder and so its own device id.
    Played play(const std::filesystem::path& folder, const std::string& name) {
        Played p;
        p.token = signIn(name);
        p.ticket = ticket(p.token);
        p.game = recordTicketedGame(folder / name, p.ticket);
        return p;
    }
    // The HTTP status of a submission.
    int submit(const Played& p) {
        // The clock is text in the trace but a number in the request; stoll throws if it does not
        // start with one. The caller's Played is left unchanged, so it can be submitted again.
        nlohmann::json body{{"name", "High Score"},
                            {"value", std::stoll(p.game.clock)},
                            {"recording", p.game.recording},
                            {"ticket", p.ticket}};
        const std::string token = p.token;
        auto r = client_->Post("/v1/statistics", {{"Authorization", "Bearer " + token}},
                               body.dump(), "application/json");
        return r ? r->status : 0;
    }
    // Player id to value, as the board shows it.
    std::map<std::string, std::int64_t> board() {
        // An empty map means either an empty board or a failed request. At most the first 100 rows
        // are asked for.
        std::map<std::string, std::int64_t> rows;
        auto r = client_->Get("/v1/leaderboard?statistic=High%20Score&start=0&max=100");
        if (!r || r->status != 200) return rows;
        nlohmann::json page = nlohmann::json::parse(r->body);
        for (const nlohmann::json& e : page["entries"])
            rows[e["player_id"].get<std::string>()] = e["value"].get<std::int64_t>();
        return rows;
    }

  private:
    int port_;
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace qv::test
