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
    // With `queues`, an update above the best is queued as a numbered submission, as the
    // service does before it plays the game again; asking about it gives "queued" for
    // `stillQueued` questions and then `verdict` (with `reason`), which an accepted one
    // puts on the board.
    bool queues = false;
    int stillQueued = 0;
    BackendService::Submission::Status verdict = BackendService::Submission::Status::Accepted;
    std::string reason;
    // As the service's client: a score, a question or a name before any sign-in is "later".
    bool needsSignIn = false;
    // The next answers to a call fail, one error each: a blip of the service.
    std::map<BackendRequest::Call, std::vector<BackendService::Error>> failNext;
    int questionsAsked = 0;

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
        if (auto blip = failNext.find(r.call); blip != failNext.end() && !blip->second.empty()) {
            a.error = blip->second.front();
            blip->second.erase(blip->second.begin());
            return a;
        }
        if (unreachable) {
            a.error = {BackendService::Error::Kind::Unreachable, "connection refused"};
            return a;
        }
        if (needsSignIn && signedIn.empty() && r.call != BackendRequest::Call::SignIn &&
            r.call != BackendRequest::Call::GetLeaderboard) {
            a.error = {BackendService::Error::Kind::Unreachable, "not signed in yet"};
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
                if (queues && r.value > p.best) {
                    a.submission.status = BackendService::Submission::Status::Queued;
                    a.submission.id = std::to_string(++clock_);
                    queued_[a.submission.id] = {signedIn, r.value};
                    break;
                }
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
            case BackendRequest::Call::GetSubmission: {
                ++questionsAsked;
                auto q = queued_.find(r.text);
                if (q == queued_.end() || q->second.first != signedIn) {
                    a.ok = false;
                    a.error = {BackendService::Error::Kind::Refused,
                               "HTTP 404: unknown_submission " + r.text};
                    break;
                }
                a.submission.id = r.text;
                if (stillQueued > 0) {
                    --stillQueued;
                    a.submission.status = BackendService::Submission::Status::Queued;
                    break;
                }
                a.submission.status = verdict;
                a.submission.reason = reason;
                Player& p = players_[q->second.first];
                if (verdict == BackendService::Submission::Status::Accepted &&
                    q->second.second > p.best) {
                    p.best = q->second.second;
                    p.reachedAt = ++clock_;
                }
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
    // Queued submissions by number: their player and value.
    std::map<std::string, std::pair<std::string, std::int64_t>> queued_;
    int clock_ = 0;
};

}  // namespace qv::testing
