#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_services.hpp"

namespace qv {

// One request to the hosted back-end, numbered by the client in the order the game made them.
struct BackendRequest {
    enum class Call {
        SignIn,
        UpdateStatistic,
        GetLeaderboard,
        UpdateDisplayName,
        NewGame,
        GetSubmission
    };
    std::uint64_t id = 0;
    Call call = Call::SignIn;
    // The install's secret, the statistic's name, the display name or the submission's number.
    std::string text;
    std::int64_t value = 0;  // the statistic's value
    std::string recording;   // the replay that made the value
    std::string ticket;      // the game ticket the value's game was played with
    // A sign-in's install by its public id, and whether the sign-in proves that id once: an
    // install from before secrets signed in with it, and its player becomes the secret's.
    std::string installId;
    bool proveInstallId = false;
    int startPosition = 0, maxResults = 0;
};

// What came back for one request.
struct BackendAnswer {
    std::uint64_t id = 0;
    bool ok = false;
    BackendService::Error error;                     // when not ok
    std::string playerId;                            // a sign-in's player
    std::vector<BackendService::Entry> entries;      // a leaderboard page
    std::int64_t total = -1;                         // ... the players on its whole board
    std::optional<BackendService::Standing> player;  // ... and the signed-in player's place
    std::string ticket;                              // a new game's ticket
    BackendService::Submission submission;           // a statistic update's fate
};

// How requests reach a back-end: the network, a library in the game, or nothing at all. A
// transport never calls back: the client polls it once a frame on the frame loop's thread.
class BackendTransport {
  public:
    virtual ~BackendTransport() = default;
    virtual void send(BackendRequest request) = 0;
    // Adds the answers that are ready now, without waiting.
    virtual void poll(std::vector<BackendAnswer>& answers) = 0;
    // Requests sent whose answer is not ready yet (poll would not give it back now).
    virtual std::size_t inFlight() const = 0;
    // Blocks up to `seconds` until an answer may be ready; returns at once with none in flight.
    virtual void wait(double seconds) {}
    // True for a back-end inside the game, which answers without any network.
    virtual bool local() const { return false; }
    // True for a leaderboard service over the network: it ranks only games played with one of
    // its tickets.
    virtual bool service() const { return false; }
    // False for no leaderboard at all: every request is answered "unreachable" for good.
    virtual bool hasLeaderboard() const { return true; }
};

// No leaderboard service to talk to: every request is answered "unreachable" in the next
// frame, so a best time waits in the outbox until a service is there.
class NoServiceTransport : public BackendTransport {
  public:
    explicit NoServiceTransport(std::string why) : why_(std::move(why)) {}
    void send(BackendRequest request) override { waiting_.push_back(request.id); }
    void poll(std::vector<BackendAnswer>& answers) override {
        for (std::uint64_t id : waiting_) {
            BackendAnswer a;
            a.id = id;
            a.error = {BackendService::Error::Kind::Unreachable, why_};
            answers.push_back(std::move(a));
        }
        waiting_.clear();
    }
    std::size_t inFlight() const override { return 0; }
    bool hasLeaderboard() const override { return false; }

  private:
    std::string why_;
    std::vector<std::uint64_t> waiting_;
};

// A replay's transport: nothing goes out, and the answers come from the recording as inputs.
// It is as local as the back-end of the recorded run was, and as much a service.
class ReplayTransport : public BackendTransport {
  public:
    explicit ReplayTransport(bool local, bool service = false) : local_(local), service_(service) {}
    void send(BackendRequest) override {}
    void poll(std::vector<BackendAnswer>&) override {}
    std::size_t inFlight() const override { return 0; }
    bool local() const override { return local_; }
    bool service() const override { return service_; }
    bool hasLeaderboard() const override { return local_ || service_; }

  private:
    bool local_;
    bool service_;
};

}  // namespace qv
