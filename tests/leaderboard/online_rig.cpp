/*
 * Runs the real leaderboard service as a child process on a loopback port and plays game sessions
 * against it inside the test process. Each install is a folder whose files carry its identity from
 * one run to the next. The rig reads the device id and install secret from there, so an install
 * has to have run before it can be looked up or named. Board reads, sign-ins and renames made by
 * the rig go straight to the service over HTTP, past the game. Most lookups report failure as an
 * empty result or false, so callers have to check.
 */
#include "online_rig.hpp"

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"

namespace qv::online {

using json = nlohmann::json;

OnlineRig::OnlineRig(const std::string& name,
                     const std::function<void(const fs::path& storeFile)>& before) {
    // The process id keeps test programs running at the same time apart; anything left under the
    // same name is removed first.
    dir_ = fs::temp_directory_path() / ("qv_online_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Runs while the service is not yet started, so a test can put a store file in place for it to
    // open.
    if (before) before(dir_ / "board.sqlite");
    std::random_device random;
    std::string secret;
    for (int i = 0; i < 48; ++i) secret += "0123456789abcdef"[random() % 16];
    // The temporary stream closes at the end of this statement, so the secret is on disk before
    // the service is started with its path.
    std::ofstream(dir_ / "secret") << secret;
    port_ = test::freeLoopbackPort();
    server_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{QV_SERVER_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                 "--store", "sqlite:" + (dir_ / "board.sqlite").string(),
                                 "--secret-file", (dir_ / "secret").string(), "--rate-limit", "0",
                                 "--verifiers", "2", "--page-cache-ms", "0",
                                 // The runs below play their games faster than real time.
                                 "--allow-fast-games"},
        dir_ / "server.log");
    // ADD_FAILURE records the failure and carries on; the ASSERT macros return from the function
    // and cannot be used in a constructor.
    if (!test::waitForPort(port_)) ADD_FAILURE() << "the service did not start";
}

// The service goes first, since its database and log are in the folder being deleted.
OnlineRig::~OnlineRig() {
    server_.reset();
    fs::remove_all(dir_);
}

std::string OnlineRig::deviceId(int n) const {
    std::ifstream in(install(n) / "device-id");
    std::string id;
    std::getline(in, id);
    return id;
}

// Returns the clock text of the first game_over line in the trace, or an empty string if the
// session could not be created or no such line was written. The install number is the seed, so
// installs play from different seeds and a repeat uses the same one.
std::string OnlineRig::playOneGame(int n, bool online) {
    fs::create_directories(install(n));
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = std::uint64_t(n);
    o.dataDir = install(n);
    o.online = online;
    // gameUrl redirects only the game; the rig's own requests still go to port_.
    o.backendUrl = gameUrl.empty() ? url() : gameUrl;
    o.seconds = 3600;
    o.trace = install(n) / "game.jsonl";
    auto created = Session::create(o, {}, false);
    if (std::get_if<int>(&created)) return {};
    Session& s = *std::get<std::unique_ptr<Session>>(created);
    // The home scene alone is not enough to stop on, because it can also be on screen before the
    // game is played. If the condition is never met, the 3600 seconds set above bound the run.
    while (s.step()) {
        // One game played and counted: the home screen is back.
        if (s.engine().services().prefs->getInt("plays", 0) >= 1 &&
            s.engine().scene()->name() == "home")
            break;
    }
    s.finish();
    std::ifstream in(*o.trace);
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("\"event\":\"game_over\",\"clock\":\"");
        if (at == std::string::npos) continue;
        // The searched text is 29 characters long, so this lands on the first character of the
        // clock's value, which runs to the next quote. The match needs "event" and "clock" side by
        // side without spaces.
        at += 29;
        return line.substr(at, line.find('"', at) - at);
    }
    return {};
}

// Plays a script for the given time. The trace has its own name, so the game.jsonl of playOneGame
// survives. A failed ASSERT leaves only this function, and the calling test goes on.
void OnlineRig::run(int n, const std::string& script, double seconds, const fs::path& dump) {
    fs::create_directories(install(n));
    fs::path scriptFile = dir_ / ("script" + std::to_string(n) + ".txt");
    std::ofstream(scriptFile) << script;
    RunOptions o;
    o.headless = true;
    o.seed = std::uint64_t(n);
    o.dataDir = install(n);
    o.online = true;
    o.backendUrl = gameUrl.empty() ? url() : gameUrl;
    o.seconds = seconds;
    o.script = scriptFile;
    o.trace = install(n) / "run.jsonl";
    if (!dump.empty()) o.dumpScene = dump;
    auto created = Session::create(o, {}, false);
    ASSERT_TRUE(std::get_if<std::unique_ptr<Session>>(&created));
    Session& s = *std::get<std::unique_ptr<Session>>(created);
    while (s.step()) {
    }
    s.finish();
}

// A failed request gives the same empty list as an empty board, and `total` is then left
// untouched. At most 100 rows are asked for.
std::vector<ServiceRow> OnlineRig::board(std::int64_t* total) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/v1/leaderboard?statistic=High%20Score&start=0&max=100");
    std::vector<ServiceRow> rows;
    if (!res || res->status != 200) return rows;
    json j = json::parse(res->body, nullptr, false);
    if (!j.is_object()) return rows;
    if (total) *total = j.value("total", 0);
    for (const json& e : j["entries"]) {
        ServiceRow r;
        r.position = e["position"].get<int>();
        r.playerId = e["player_id"].get<std::string>();
        r.value = e["value"].get<std::int64_t>();
        // A missing or null name leaves `named` false, which tells it apart from a name that is
        // present but empty.
        if (e.contains("display_name") && e["display_name"].is_string()) {
            r.displayName = e["display_name"].get<std::string>();
            r.named = true;
        }
        rows.push_back(r);
    }
    return rows;
}

// Verified games reach the board some time after they are sent, hence the polling. More rows than
// `count` also satisfy it, but a count above 100 never can, given the limit in board().
bool OnlineRig::waitForBoard(std::size_t count) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (board().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string OnlineRig::secretOf(int n) const {
    std::ifstream in(install(n) / "install-secret");
    std::string secret;
    std::getline(in, secret);
    return secret;
}

// Signs in with the install's own secret to learn which player the service knows it as; the
// answer's token is not used.
std::string OnlineRig::playerOf(int n) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post("/v1/sign-in", json{{"install_secret", secretOf(n)}}.dump(),
                           "application/json");
    if (!res || res->status != 200) return {};
    return json::parse(res->body).value("player_id", "");
}

// Renames the player at the service only, in two steps: the sign-in gives the token that the
// update must carry.
bool OnlineRig::name(int n, const std::string& displayName) const {
    httplib::Client client("127.0.0.1", port_);
    auto in = client.Post("/v1/sign-in", json{{"install_secret", secretOf(n)}}.dump(),
                          "application/json");
    if (!in || in->status != 200) return false;
    std::string token = json::parse(in->body).value("token", "");
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    auto res = client.Put("/v1/display-name", auth, json{{"display_name", displayName}}.dump(),
                          "application/json");
    return res && res->status == 200;
}

// Objects without text are skipped, and of several with the same tag the last one wins. `enabled`
// speaks of the text component alone: it is false when the component list contains "text(off)".
std::map<std::string, DumpedLabel> readDump(const fs::path& file) {
    std::map<std::string, DumpedLabel> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("text")) continue;
        DumpedLabel l;
        l.text = j["text"].get<std::string>();
        l.color = j["color"].get<std::string>();
        l.enabled = j["components"].get<std::string>().find("text(off)") == std::string::npos;
        out[j["tag"].get<std::string>()] = l;
    }
    return out;
}

}  // namespace qv::online
