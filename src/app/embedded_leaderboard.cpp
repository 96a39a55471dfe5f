#include "app/embedded_leaderboard.hpp"

#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/service_wire.hpp"
#include "platform/services/log.hpp"
#include "ranking/board_requests.hpp"
#include "ranking/sqlite_store.hpp"
#include "ranking/verify_recording.hpp"

namespace qv {

namespace {

std::atomic<bool> verifiesHere{false};

constexpr const char* kWhere = "the game's own leaderboard";
// The player's machine is busy playing: a best may take its time, up to a minute.
const ranking::VerifyLimits kLimits{ranking::kMaxReplaySteps, std::chrono::seconds(60)};
// How long the verifier waits for a new best before it looks again (and at the stop flag).
constexpr int kClaimWaitMs = 200;

// The service's requests answered by the core in this process. There is one player, this
// install, and nothing leaves the process, so the session "token" handed to the game's client
// is the player id itself.
class EmbeddedTransport : public BackendTransport {
  public:
    EmbeddedTransport(std::unique_ptr<ranking::SqliteStore> store, std::filesystem::path ownFolder,
                      Log& log)
        : store_(std::move(store)),
          requests_(*store_),
          ownFolder_(std::move(ownFolder)),
          log_(log) {
        if (ownLeaderboardVerifies()) verifier_ = std::thread([this] { verifyBests(); });
    }
    ~EmbeddedTransport() override {
        stopping_ = true;
        // A verifier waiting for a submission looks at the queue once more at once, instead of
        // at the end of its wait.
        store_->endWaits();
        if (verifier_.joinable()) verifier_.join();
        logProblems();
        store_.reset();
        if (!ownFolder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(ownFolder_, ec);
        }
    }

    void send(BackendRequest request) override { waiting_.push_back(std::move(request)); }

    void poll(std::vector<BackendAnswer>& answers) override {
        std::vector<BackendRequest> now;
        now.swap(waiting_);
        for (const BackendRequest& r : now) answers.push_back(answer(r));
        logProblems();
    }

    std::size_t inFlight() const override { return 0; }
    bool local() const override { return true; }

  private:
    // What the verifier found wrong, logged on the game's own thread (the log writes the
    // trace). Only what went wrong: a line per verified score would flood the log.
    void logProblems() {
        std::vector<std::string> lines;
        {
            std::lock_guard lock(problemsMutex_);
            if (problems_.empty()) return;
            lines.swap(problems_);
        }
        for (const std::string& line : lines) log_.warning(line);
    }

    BackendAnswer answer(const BackendRequest& r) {
        WireRequest w = wireRequest(r);
        if (w.needsPlayer && token_.empty())
            return unreachableAnswer(r.id, std::string("not signed in to ") + kWhere + " yet");
        const std::string& player = token_;
        ranking::ApiAnswer a;
        try {
            switch (r.call) {
                case BackendRequest::Call::SignIn: {
                    // Nothing reaches this leaderboard from outside the game: the install's
                    // public id is all it needs (and what an older game signed in with).
                    if (r.installId.empty()) {
                        a = ranking::errorAnswer(400, "missing_field", "no install id");
                        break;
                    }
                    ranking::Player p = store_->localPlayer(r.installId);
                    a = {200, {{"player_id", p.playerId}, {"token", p.playerId}}};
                    break;
                }
                case BackendRequest::Call::UpdateStatistic:
                    a = requests_.updateStatistic(player, w.body);
                    break;
                case BackendRequest::Call::GetLeaderboard: {
                    std::multimap<std::string, std::string> query(w.query.begin(), w.query.end());
                    auto asked = ranking::BoardRequests::pageQuery(query);
                    if (auto* q = std::get_if<ranking::PageQuery>(&asked))
                        a = {200, requests_.page(*store_, *q, player)};
                    else
                        a = std::get<ranking::ApiAnswer>(asked);
                    break;
                }
                case BackendRequest::Call::UpdateDisplayName:
                    a = requests_.setDisplayName(player, w.body);
                    break;
                case BackendRequest::Call::GetSubmission:
                    a = requests_.submission(player, r.text);
                    break;
                case BackendRequest::Call::NewGame:
                    // This install's own games need no ticket: the client asks for none here.
                    a = ranking::errorAnswer(404, "not_found", "no tickets inside the game");
                    break;
            }
        } catch (const std::exception& e) {
            return unreachableAnswer(r.id, std::string(kWhere) + ": " + e.what());
        }
        return wireAnswer(r, a.status,
                          a.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          w.method + " " + kWhere + w.path, token_);
    }

    // The verifier's thread: bests left unfinished by an earlier run first, then new ones, each
    // played again on an engine of its own. When the game closes, the bests still waiting are
    // verified before it goes (each within the time limit), so none waits for the next start.
    void verifyBests() {
        const std::string consumer = "game-" + std::to_string(::getpid());
        for (;;) {
            const bool closing = stopping_;
            try {
                std::optional<ranking::VerifyJob> job = store_->reclaim(consumer);
                if (!job) job = store_->claim(consumer, closing ? 0 : kClaimWaitMs);
                if (!job) {
                    if (closing) return;
                    continue;
                }
                ranking::Verdict v = ranking::verifySubmission(*store_, *job, kLimits);
                store_->finish(*job, v.verified, v.reason);
                if (!v.verified)
                    problem("the best of " + std::to_string(job->value) +
                            " was not taken: " + v.reason);
            } catch (const ranking::StoreUnavailable& e) {
                problem(std::string(kWhere) + ": " + e.what());
                if (closing) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }
    void problem(std::string line) {
        std::lock_guard lock(problemsMutex_);
        problems_.push_back(std::move(line));
    }

    std::unique_ptr<ranking::SqliteStore> store_;
    ranking::BoardRequests requests_;
    std::filesystem::path ownFolder_;
    Log& log_;
    std::vector<BackendRequest> waiting_;
    std::string token_;
    std::atomic<bool> stopping_{false};
    std::mutex problemsMutex_;
    std::vector<std::string> problems_;
    std::thread verifier_;
};

}  // namespace

std::unique_ptr<BackendTransport> openEmbeddedLeaderboard(const std::filesystem::path& file,
                                                          Log& log) {
    std::filesystem::path path = file;
    std::filesystem::path ownFolder;
    if (path.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            log.error("no folder for the game's own leaderboard in " +
                      std::filesystem::temp_directory_path().string());
            return nullptr;
        }
        ownFolder = pattern;
        path = ownFolder / "leaderboard.sqlite";
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    auto store = ranking::SqliteStore::open(path, error);
    if (!store) {
        log.error("the game's own leaderboard cannot open " + path.string() + ": " + error);
        return nullptr;
    }
    return std::make_unique<EmbeddedTransport>(std::move(store), ownFolder, log);
}

void setOwnLeaderboardVerifies(bool verifies) {
    verifiesHere = verifies;
}

bool ownLeaderboardVerifies() {
    return verifiesHere;
}

}  // namespace qv
