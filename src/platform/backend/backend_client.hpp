#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend_transport.hpp"
#include "platform/device_services.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/ticket_store.hpp"
#include "platform/trace.hpp"

namespace qv {

// The game's side of the hosted back-end. It numbers each request, hands it to a transport and
// keeps its callbacks; each answer the transport gives back joins the inputs of the next frame
// (so a recording holds it with its step, and a replay needs no network) and reaches its
// callbacks when that frame's input phase handles it. Calls and answers go into the trace.
class BackendClient : public BackendService {
  public:
    BackendClient(std::unique_ptr<BackendTransport> transport, Trace& trace);

    void login(std::string_view installSecret, std::string_view installId, bool proveInstallId,
               std::function<void(std::string_view)> ok, OnError err) override;
    void updateStatistic(std::string_view name, std::int64_t value, std::string_view recording,
                         std::string_view ticket, std::function<void(const Submission&)> ok,
                         OnError err) override;
    void getSubmission(std::string_view id, std::function<void(const Submission&)> ok,
                       OnError err) override;
    void getLeaderboard(std::string_view statistic, int startPosition, int maxResults,
                        std::function<void(const Page&)> ok, OnError err) override;
    void updateDisplayName(std::string_view name, std::function<void()> ok, OnError err) override;
    bool worksOffline() const override { return transport_->local(); }
    bool handsOutTickets() const override { return tickets_ != nullptr; }
    bool hasLeaderboard() const override { return transport_->hasLeaderboard(); }
    void collectAnswers(std::vector<InputEvent>& inputs) override;
    void deliverAnswer(std::string_view answer) override;

    // Keeps a stock of the service's game tickets in `store`: after each sign-in, and after
    // each ticket a game takes, it asks for new ones until the stock holds kTicketStock that
    // are good at `clock`'s time. For a service only: a leaderboard inside the game hands out
    // none (its one install's games need none).
    void keepTickets(TicketStore& store, const WallClock& clock);
    // The ticket the game about to start is played with (the good one with the most time
    // left, taken out of the stock), or none; a new one is asked for in its place.
    std::optional<StoredTicket> takeGameTicket();
    static constexpr int kTicketStock = 10;

    // For the headless runner between two steps: blocks until the transport has given back every
    // request in flight, each within its own time-out, so every answer joins the next step
    // whatever the speed of the machine and of the service.
    void waitForAnswers();
    // Requests whose answer has not reached its callbacks yet.
    std::size_t unanswered() const { return pending_.size(); }

    // Where a recording that starts part way into a run finds the client: the number the next
    // request gets, and the requests still waiting for their answer (their number and call).
    struct Waiting {
        std::uint64_t id = 0;
        BackendRequest::Call call = BackendRequest::Call::SignIn;
    };
    std::uint64_t nextRequestId() const { return nextId_; }
    std::vector<Waiting> waiting() const;
    // A replay of such a recording goes on from there. The callbacks of the requests that were
    // waiting belonged to the recorded run: their answers are traced as there, and reach nothing.
    void resumeFrom(std::uint64_t nextId, const std::vector<Waiting>& waiting);
    BackendTransport& transport() { return *transport_; }

  private:
    struct Pending {
        BackendRequest::Call call;
        // A sign-in's player, or a new game's ticket.
        std::function<void(std::string_view)> signedIn;
        std::function<void()> done;
        std::function<void(const Page&)> page;
        OnError err;
        // A statistic update's fate, or a submission's.
        std::function<void(const Submission&)> submitted;
    };
    void send(BackendRequest request, Pending pending);
    void fillTicketStock();

    std::unique_ptr<BackendTransport> transport_;
    Trace& trace_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Pending> pending_;
    std::vector<BackendAnswer> ready_;
    TicketStore* tickets_ = nullptr;
    const WallClock* clock_ = nullptr;
    bool signedIn_ = false;
    int ticketsAsked_ = 0;  // new-game requests on their way
};

// A call's name as the trace and recordings write it ("login", "update_statistic", ...), and
// back (nothing for a name no call has).
const char* backendCallName(BackendRequest::Call call);
std::optional<BackendRequest::Call> parseBackendCall(std::string_view name);

}  // namespace qv
