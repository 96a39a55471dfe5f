#include "app/embedded_leaderboard.hpp"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/service_wire.hpp"
#include "platform/services/log.hpp"
#include "server/leaderboard_service.hpp"
#include "server/store_url.hpp"
#include "server/verifier_pool.hpp"
#include "server/verifier_process.hpp"

namespace qv {

namespace {

// Tokens never leave the process, so a secret made for the run is enough.
std::string secretForThisRun() {
    std::random_device random;
    std::string secret;
    for (int i = 0; i < 64; ++i) secret += "0123456789abcdef"[random() % 16];
    return secret;
}

std::string& verifierProgram() {
    static std::string program;
    return program;
}

constexpr const char* kWhere = "the game's own leaderboard";
// The game's own leaderboard has one player: no limits to keep others out.
constexpr server::ServiceLimits kLimits{0, 0};
// One verifier: the player's machine is busy playing.
constexpr int kVerifiers = 1;
constexpr int kVerifyTimeoutMs = 60000;
constexpr std::int64_t kTokenSeconds = 7 * 24 * 3600;

class EmbeddedTransport : public BackendTransport {
  public:
    EmbeddedTransport(std::unique_ptr<server::Store> store, server::TokenSigner signer,
                      std::filesystem::path ownFolder, Log& log)
        : store_(std::move(store)),
          service_(*store_, std::move(signer), kLimits),
          pool_(*store_, verifierProgram(), verifierProgram().empty() ? 0 : kVerifiers,
                kVerifyTimeoutMs,
                [&log](const std::string& line) {
                    // Only what went wrong: a line per verified score would flood the log.
                    if (line.find("rejected") != std::string::npos ||
                        line.find("error") != std::string::npos)
                        log.warning(line);
                }),
          ownFolder_(std::move(ownFolder)) {}
    ~EmbeddedTransport() override {
        // A verifier waiting for a submission gives up at once instead of at its next look.
        store_->stopClaims();
        pool_.stop();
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
    }

    std::size_t inFlight() const override { return 0; }
    bool local() const override { return true; }

  private:
    BackendAnswer answer(const BackendRequest& r) {
        WireRequest w = wireRequest(r);
        if (w.needsPlayer && token_.empty())
            return unreachableAnswer(r.id, std::string("not signed in to ") + kWhere + " yet");
        const std::string auth = token_.empty() ? std::string() : "Bearer " + token_;
        const std::string address = "local";
        server::ApiAnswer a;
        try {
            switch (r.call) {
                case BackendRequest::Call::SignIn:
                    a = service_.signIn(w.body, address);
                    break;
                case BackendRequest::Call::UpdateStatistic:
                    a = service_.updateStatistic(auth, w.body, address);
                    break;
                case BackendRequest::Call::GetLeaderboard: {
                    std::multimap<std::string, std::string> query(w.query.begin(), w.query.end());
                    a = service_.leaderboard(auth, query, address);
                    break;
                }
                case BackendRequest::Call::UpdateDisplayName:
                    a = service_.setDisplayName(auth, w.body, address);
                    break;
            }
        } catch (const std::exception& e) {
            return unreachableAnswer(r.id, std::string(kWhere) + ": " + e.what());
        }
        return wireAnswer(r, a.status,
                          a.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          w.method + " " + kWhere + w.path, token_);
    }

    std::unique_ptr<server::Store> store_;
    server::LeaderboardService service_;
    server::VerifierPool pool_;
    std::filesystem::path ownFolder_;
    std::vector<BackendRequest> waiting_;
    std::string token_;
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
    auto opened = server::openStore("sqlite:" + path.string(), server::StoreOptions{});
    if (auto* error = std::get_if<std::string>(&opened)) {
        log.error("the game's own leaderboard cannot open " + path.string() + ": " + *error);
        return nullptr;
    }
    auto signer = server::TokenSigner::make(secretForThisRun(), kTokenSeconds);
    return std::make_unique<EmbeddedTransport>(
        std::get<std::unique_ptr<server::Store>>(std::move(opened)),
        std::get<server::TokenSigner>(std::move(signer)), ownFolder, log);
}

void setVerifierProgram(std::string executable) {
    verifierProgram() = std::move(executable);
}

std::string ownExecutable() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
    return path;
}

int runVerifyRecording() {
    return server::runVerifyRecordingChild();
}

}  // namespace qv
