#pragma once
// A small leaderboard in memory behind the back-end client, for tests: sign-in by install id,
// best values, pages, names. Answers come at the next poll, like a service one frame away, and
// a test can make it unreachable, refuse, or hold answers back to send them late.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend_transport.hpp"

namespace qv::testing {

class TableTransport : public BackendTransport {
  public:
    struct Player {
        std::string id, name;
        bool named = false;
        std::int64_t best = -1;  // -1: no score
        int reachedAt = 0;       // who reached a tie first ranks first
    };

    // Fills the board with `count` players named "Player N" with scores count, count-1, ...
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            Player p{"player" + std::to_string(i + 1), "Player " + std::to_string(i + 1), true,
                     std::int64_t(count - i), ++clock_};
            players_[p.id] = p;
        }
    }
    void setScore(const std::string& playerId, std::int64_t value, bool named = false) {
        Player& p = players_[playerId];
        p.id = playerId;
        p.best = value;
        p.reachedAt = ++clock_;
        p.named = named;
    }
    void setName(const std::string& playerId, std::string name) {
        Player& p = players_[playerId];
        p.id = playerId;
        p.named = !name.empty();
        p.name = std::move(name);
    }
    // The player id an install signs in as.
    static std::string playerFor(const std::string& installId) { return "p-" + installId; }

    bool unreachable = false;
    bool refuse = false;
    bool hold = false;       // keep answers until release()
    bool inside = false;     // stands for the leaderboard inside the game (no network needed)
    bool withTotals = true;  // pages say how many players there are and where the reader is
    std::vector<BackendRequest> requests;
    std::string signedIn;

    const Player* player(const std::string& id) const {
        auto it = players_.find(id);
        return it == players_.end() ? nullptr : &it->second;
    }

    void send(BackendRequest r) override {
        requests.push_back(r);
        answers_.push_back(answer(r));
    }
    void poll(std::vector<BackendAnswer>& out) override {
        if (hold) return;
        for (auto& a : answers_) out.push_back(std::move(a));
        answers_.clear();
    }
    std::size_t inFlight() const override { return 0; }
    bool local() const override { return inside; }
    void release() { hold = false; }

  private:
    BackendAnswer answer(const BackendRequest& r) {
        BackendAnswer a;
        a.id = r.id;
        if (unreachable) {
            a.error = {BackendService::Error::Kind::Unreachable, "connection refused"};
            return a;
        }
        if (refuse) {
            a.error = {BackendService::Error::Kind::Refused, "HTTP 400: no"};
            return a;
        }
        a.ok = true;
        switch (r.call) {
            case BackendRequest::Call::SignIn:
                signedIn = playerFor(r.installId);
                players_[signedIn].id = signedIn;
                a.playerId = signedIn;
                break;
            case BackendRequest::Call::UpdateStatistic: {
                Player& p = players_[signedIn];
                p.id = signedIn;
                if (r.value > p.best) {
                    p.best = r.value;
                    p.reachedAt = ++clock_;
                }
                break;
            }
            case BackendRequest::Call::NewGame: {
                // A ticket of the right shape: numbered, issued at second 1000 + its number.
                char text[160];
                const int n = ++clock_;
                std::snprintf(text, sizeof text, "%016X.%016X.%d.%d.%064d", n, n, n, 1000 + n, 0);
                a.ticket = text;
                break;
            }
            case BackendRequest::Call::UpdateDisplayName: {
                Player& p = players_[signedIn];
                p.name = r.text;
                p.named = !r.text.empty();
                break;
            }
            case BackendRequest::Call::GetLeaderboard: {
                std::vector<const Player*> ranked;
                for (auto& [id, p] : players_)
                    if (p.best >= 0) ranked.push_back(&p);
                std::sort(ranked.begin(), ranked.end(), [](const Player* x, const Player* y) {
                    return x->best != y->best ? x->best > y->best : x->reachedAt < y->reachedAt;
                });
                for (int i = r.startPosition;
                     i < int(ranked.size()) && i < r.startPosition + r.maxResults; ++i) {
                    const Player& p = *ranked[std::size_t(i)];
                    a.entries.push_back({i, p.named ? p.name : "", p.named, p.id, p.best});
                }
                if (!withTotals) break;
                // As the service does: the whole board's size and the reader's own place.
                a.total = std::int64_t(ranked.size());
                for (std::size_t i = 0; i < ranked.size(); ++i)
                    if (ranked[i]->id == signedIn)
                        a.player = BackendService::Standing{std::int64_t(i), ranked[i]->best};
                break;
            }
        }
        return a;
    }

    std::map<std::string, Player> players_;
    std::vector<BackendAnswer> answers_;
    int clock_ = 0;
};

}  // namespace qv::testing
