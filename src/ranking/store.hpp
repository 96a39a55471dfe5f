#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::ranking {

// The store cannot be reached or answered with an error of its own (Redis down, a disk that
// refuses writes). The HTTP layer turns it into 503 and changes nothing; the next request tries
// again, so the service recovers by itself once the store is back.
class StoreUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Player {
    std::string playerId;
    // The install's public id, the `device` line of its recordings: before installs had a
    // secret it was their sign-in (the "custom id"); now it is only a name, never a credential.
    // Empty for a player that never gave one.
    std::string customId;
    std::optional<std::string> displayName;
};

struct BoardEntry {
    std::int64_t position = 0;  // counted from 0
    std::string playerId;
    std::optional<std::string> displayName;
    std::int64_t value = 0;
};

struct BoardPage {
    std::vector<BoardEntry> entries;
    std::int64_t total = 0;
};

// A statistic update waiting for its recording to be re-played. `seq` is the moment it reached
// the service: of two equal values, the one with the smaller `seq` was reached first.
struct VerifyJob {
    std::string id;
    std::string playerId;
    std::string statistic;
    std::int64_t value = 0;
    std::uint64_t seq = 0;
    std::string recording;
    std::string queueTag;  // the engine's own handle on the queue entry (a Redis stream id)
    // How many times a verifier has been handed this submission, this time included: above 1
    // it was taken before and never finished (the verifier's process crashed, or hung).
    int takes = 1;
};

// What became of a submission: "queued", "accepted" (a new best), "unchanged" (verified, but not
// above the best the player already has), "rejected" (with the reason) or "replaced" (a newer
// submission of the same player took its place in the queue before it was verified).
struct Submission {
    std::string id;
    std::string playerId;
    std::string statistic;
    std::int64_t value = 0;
    std::string status;
    std::string reason;
};

// A statistic update as the service takes it in: checked whole (its ticket, the start of its
// recording), now to be counted once, atomically.
struct NewSubmission {
    std::string playerId;
    std::string statistic;
    std::int64_t value = 0;
    std::string recording;
    // The ticket it was played with: used once. Empty for the game's own leaderboard, which
    // hands out no tickets.
    std::string ticketId;
    std::int64_t ticketExpiresAt = 0;  // seconds since 1970; the ticket's use is kept until then
    // How many submissions may wait for verification at once (0: no bound).
    std::int64_t maxQueued = 0;
    // Its arrival, seconds since 1970: the uses of tickets that expired before it are let go.
    std::int64_t now = 0;
};

// What a store did with a NewSubmission.
struct Submitted {
    enum class Outcome {
        Queued,      // waits for its verification; `id` is its number
        Unchanged,   // not above the player's best (`best`); the ticket is used all the same
        TicketUsed,  // its ticket went with an earlier submission: nothing changed
        QueueFull,   // `maxQueued` submissions wait already: nothing changed
    };
    Outcome outcome = Outcome::Queued;
    std::string id;
    std::int64_t best = 0;
    // The player's submission that waited before and is now "replaced", if there was one.
    std::string replaced;
};

inline constexpr const char* kReplacedReason =
    "a newer submission of the same player took its place before it was verified";

// The largest value a statistic holds: scores share a 53-bit number with the order in which
// they were reached (see the engines), which leaves 21 bits, 24 days of survival.
inline constexpr std::int64_t kMaxStatisticValue = (std::int64_t(1) << 21) - 1;

// Players, their best values per statistic, display names and the verification queue. Every
// operation is safe to call from several threads at once; any of them may throw
// StoreUnavailable. A write has reached the disk (SQLite commit, Redis append-only file) before
// the call returns.
class Store {
  public:
    virtual ~Store() = default;
    // The player whose install secret has this digest (SHA-256, never the secret itself). An
    // unknown secret with `previousId` naming a player that has no secret yet (an install from
    // before secrets, signing in with its old custom id once) takes that player over: from then
    // on only the secret signs it in. Any other unknown secret makes a new player, named by
    // `previousId` when no other player has that name.
    virtual Player signIn(const std::string& secretDigest, const std::string& previousId) = 0;
    virtual std::optional<Player> player(const std::string& playerId) = 0;
    // An empty name removes it.
    virtual void setDisplayName(const std::string& playerId, const std::string& name) = 0;
    virtual std::optional<std::int64_t> best(const std::string& statistic,
                                             const std::string& playerId) = 0;
    // The player's position on the board of a statistic, counted from 0; none without a value.
    virtual std::optional<std::int64_t> rank(const std::string& statistic,
                                             const std::string& playerId) = 0;
    // Start counted from 0; at most `max` entries; ties by who reached the value first.
    virtual BoardPage page(const std::string& statistic, std::int64_t start, int max) = 0;

    // Takes a submission in, in one atomic step: its ticket's one use, the comparison with the
    // player's best, the bound on the queue, and the queue itself, where it replaces whatever
    // the player had waiting (so each player has at most one submission waiting).
    virtual Submitted submit(const NewSubmission& s) = 0;
    // Puts a submission on the queue (durably) as it is, and gives its id.
    virtual std::string enqueue(const std::string& playerId, const std::string& statistic,
                                std::int64_t value, const std::string& recording) = 0;
    // The next submission no verifier has taken yet, waiting up to `waitMs` for one.
    // `consumer` names the calling verifier, unique per thread and process.
    virtual std::optional<VerifyJob> claim(const std::string& consumer, int waitMs) = 0;
    // The verifiers are stopping: every claim that waits gives up now, and every later one
    // gives nothing at once (a queued submission stays queued for the next start). Without it
    // a stop would wait out each verifier's `waitMs`. Everything else goes on working.
    virtual void stopClaims() = 0;
    // A submission that a verifier took and never finished (its process crashed, or it has
    // held it past the reclaim time), handed to `consumer` to verify again; none when there is
    // none, without waiting. One that verifiers already took kMaxVerifierTakes times is put
    // aside instead (finished as rejected with kPutAsideReason) and the next one is looked at:
    // a recording that stops every verifier that plays it cannot take every server down in
    // turn.
    virtual std::optional<VerifyJob> reclaim(const std::string& consumer) = 0;
    // Records the verdict; a verified value becomes the player's best if it is above it. Gives
    // the final status ("accepted", "unchanged" or "rejected"). Safe to repeat.
    virtual std::string finish(const VerifyJob& job, bool verified, const std::string& reason) = 0;
    virtual std::optional<Submission> submission(const std::string& id) = 0;
    // How many submissions wait for their verdict, those a verifier has in hand included: the
    // figure `maxQueued` bounds. Cheap enough for every scrape of the metrics.
    virtual std::int64_t queued() = 0;

    // Whether the store answers now.
    virtual bool healthy() = 0;
    // Whether a write would be taken now, as a load balancer or an orchestrator asks before
    // sending traffic: the store answers, and (Redis) it is the primary and has the replicas a
    // write waits for. By default the same as healthy().
    virtual bool takesWrites() { return healthy(); }
};

// A 16-digit hexadecimal player id from the system's random source.
std::string newPlayerId();

}  // namespace qv::ranking
