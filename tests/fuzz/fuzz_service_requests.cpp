// Any request to the leaderboard service, as a client on the internet could send it: the
// first byte picks the call, then a line with the Authorization value ("T" stands for a good
// token), then the body (or the query "k=v&k=v", or a submission id). In a body, "@TICKET@"
// stands for a good ticket of the player, new for each input, and "@SEED@" for its seed, so
// statistic updates reach the checks of their recording's start. Every answer is a status from
// 200 to 599 with a JSON body, and every refusal names its error.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ranking/sqlite_store.hpp"
#include "server/leaderboard_service.hpp"

namespace {

struct Service {
    std::unique_ptr<qv::ranking::SqliteStore> store;
    std::unique_ptr<qv::server::LeaderboardService> service;
    std::string token;
};

Service& service() {
    static Service s = [] {
        Service made;
        std::string error;
        auto file = std::filesystem::temp_directory_path() /
                    ("qv_fuzz_board_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file);
        made.store = qv::ranking::SqliteStore::open(file, error);
        if (!made.store) std::abort();
        auto signer = qv::server::TokenSigner::make("a fuzzing secret of more than 32 bytes", 3600);
        qv::server::ServiceLimits limits;
        limits.requestsPerSecond = 0;
        made.service = std::make_unique<qv::server::LeaderboardService>(
            *made.store, std::get<qv::server::TokenSigner>(std::move(signer)), limits,
            "a fuzzing secret of more than 32 bytes");
        auto in = made.service->signIn(
            R"({"install_secret":"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"})",
            "127.0.0.1");
        made.token = in.body.value("token", "");
        if (made.token.empty()) std::abort();
        return made;
    }();
    return s;
}

std::multimap<std::string, std::string> query(const std::string& text) {
    std::multimap<std::string, std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(at, end - at);
        std::size_t eq = pair.find('=');
        out.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        at = end + 1;
    }
    return out;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    Service& s = service();
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t line = rest.find('\n');
    std::string authorization = rest.substr(0, line);
    std::string body = line == std::string::npos ? "" : rest.substr(line + 1);
    if (authorization == "T") authorization = "Bearer " + s.token;
    const std::string address = "198.51.100.7";
    if (body.find('@') != std::string::npos) {
        auto game = s.service->newGame("Bearer " + s.token, "", address);
        replaceAll(body, "@TICKET@", game.body.value("ticket", ""));
        replaceAll(body, "@SEED@", game.body.value("seed", ""));
    }
    qv::server::ApiAnswer a;
    switch (data[0] % 6) {
        case 0:
            a = s.service->signIn(body, address);
            break;
        case 1:
            a = s.service->updateStatistic(authorization, body, address);
            break;
        case 2:
            a = s.service->leaderboard(authorization, query(body), address);
            break;
        case 3:
            a = s.service->setDisplayName(authorization, body, address);
            break;
        case 5:
            a = s.service->newGame(authorization, body, address);
            break;
        default:
            a = s.service->submission(authorization, body, address);
            break;
    }
    if (a.status < 200 || a.status > 599) std::abort();
    if (a.text.empty() && a.status >= 400 && !a.body.contains("error")) std::abort();
    return 0;
}
