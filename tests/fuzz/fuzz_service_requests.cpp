// Any request to the leaderboard service, as a client on the internet could send it: the
// first byte picks the call, then a line with the Authorization value ("T" stands for a good
// token, "O" for another player's), then the body (or the query "k=v&k=v", or a submission id).
// In a body, "@TICKET@" stands for a good ticket of T's player, new for each input, and
// "@SEED@" for its seed, so statistic updates reach the checks of their recording's start;
// "@OTHER@"/"@OTHERSEED@" for a new ticket of O's player, "@USED@"/"@USEDSEED@" for a ticket of
// T's that went with a submission already, "@OLD@"/"@OLDSEED@" for one of T's from 31 days ago,
// and "@BIG@" for 600 KiB of comment, past what one game's recording may hold. The queue holds
// one submission: T's waits in it from the start (a newer one of T's takes its place), so a
// good game of O's finds it full. Every answer is a status from 200 to 599 with a JSON body,
// and every refusal names its error.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ranking/sqlite_store.hpp"
#include "server/leaderboard_service.hpp"
#include "server/ticket_signer.hpp"

namespace {

constexpr const char* kSecret = "a fuzzing secret of more than 32 bytes";
const std::string kAddress = "198.51.100.7";

struct Service {
    std::unique_ptr<qv::ranking::SqliteStore> store;
    std::unique_ptr<qv::server::LeaderboardService> service;
    std::string token, otherToken;
    qv::GameTicket used, old;
};

std::string signIn(qv::server::LeaderboardService& service, char digit) {
    auto in =
        service.signIn("{\"install_secret\":\"" + std::string(64, digit) + "\"}", "127.0.0.1");
    std::string token = in.body.value("token", "");
    if (token.empty()) std::abort();
    return token;
}

std::string playerOf(const std::string& token) {
    return token.substr(0, token.find('.'));
}

// A game of ten seconds that meets every check but the replay's, played with `ticket`.
std::string shortGame(const qv::GameTicket& ticket) {
    const std::string recording = "quorvane-replay 1\nseed " + std::to_string(ticket.seed) +
                                  "\nscreen 1920 1080\nfps 60\nscene game\nticket " + ticket.text +
                                  "\nframes 600\n";
    nlohmann::json body{
        {"name", "High Score"}, {"value", 5}, {"ticket", ticket.text}, {"recording", recording}};
    return body.dump();
}

Service& service() {
    static Service s = [] {
        Service made;
        std::string error;
        auto file = std::filesystem::temp_directory_path() /
                    ("qv_fuzz_board_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file);
        made.store = qv::ranking::SqliteStore::open(file, error);
        if (!made.store) std::abort();
        auto signer = qv::server::TokenSigner::make(kSecret, 3600);
        qv::server::ServiceLimits limits;
        limits.requestsPerSecond = 0;
        limits.maxQueued = 1;
        made.service = std::make_unique<qv::server::LeaderboardService>(
            *made.store, std::get<qv::server::TokenSigner>(std::move(signer)), limits, kSecret);
        made.token = signIn(*made.service, '1');
        made.otherToken = signIn(*made.service, '2');
        const qv::server::TicketSigner tickets(kSecret);
        const std::int64_t now = qv::server::systemUnixSeconds();
        made.used = tickets.issue(playerOf(made.token), now);
        made.old = tickets.issue(playerOf(made.token), now - 31 * 86400);
        if (made.service->updateStatistic("Bearer " + made.token, shortGame(made.used), kAddress)
                .status != 202)
            std::abort();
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
    if (authorization == "O") authorization = "Bearer " + s.otherToken;
    const std::string& address = kAddress;
    if (body.find('@') != std::string::npos) {
        auto game = s.service->newGame("Bearer " + s.token, "", address);
        auto other = s.service->newGame("Bearer " + s.otherToken, "", address);
        replaceAll(body, "@OTHERSEED@", other.body.value("seed", ""));
        replaceAll(body, "@OTHER@", other.body.value("ticket", ""));
        replaceAll(body, "@USEDSEED@", std::to_string(s.used.seed));
        replaceAll(body, "@USED@", s.used.text);
        replaceAll(body, "@OLDSEED@", std::to_string(s.old.seed));
        replaceAll(body, "@OLD@", s.old.text);
        replaceAll(body, "@BIG@", std::string(600 * 1024, '#'));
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
    if (!a.text && a.status >= 400 && !a.body.contains("error")) std::abort();
    return 0;
}
