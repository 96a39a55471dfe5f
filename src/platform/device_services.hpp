#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"

namespace qv {

// Platform services the game reaches through the engine. Each has a desktop implementation
// and a recording one for the headless runner; every call and result is traced. Results and
// callbacks arrive on the frame loop's thread.

// The window or phone display: frame rate, sleep policy and orientation.
class DisplayService {
  public:
    enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, AutoRotation };
    virtual ~DisplayService() = default;
    virtual void setTargetFrameRate(int fps) = 0;
    virtual void setNeverSleep(bool never) = 0;
    virtual void setOrientation(Orientation o) = 0;
};

// Google Play Games on Android, Game Center on iOS; on a desktop a local leaderboard.
class GameNetworkService {
  public:
    struct Settings {
        bool cloudSaving = false;
        bool autoSignIn = true;
        bool autoCloudLoad = true;
    };
    virtual ~GameNetworkService() = default;
    // Starts the network with `settings`; `onInitialized` runs once when it is ready.
    virtual void initialize(const Settings& settings, std::function<void()> onInitialized) = 0;
    virtual void authenticate(std::function<void(bool success)> onResult) = 0;
    virtual void submitScore(std::string_view leaderboardId, std::int64_t score) = 0;
    virtual void showLeaderboardOverlay() = 0;
};

// The share sheet: a picture and its text, with the player's result and chosen target.
// One sheet is open at a time, from share() until the player's answer completes it.
class ShareService {
  public:
    // Indeterminate (the platform cannot tell), shared, not shared: 0, 1, 2 as phones number them.
    enum class Result { Unknown, Shared, NotShared };
    virtual ~ShareService() = default;
    virtual void share(const std::filesystem::path& file, std::string_view subject,
                       std::string_view text,
                       std::function<void(Result, std::string_view target)> onDone) = 0;
    // The player's answer to the sheet, as an input of the frame (the window's sheet, a script
    // line or a replay): it completes the open sheet. A headless sheet that is not open yet
    // keeps the answer for the next one.
    virtual void answer(Result result, std::string_view target) = 0;
    virtual bool open() const = 0;
};

// "shared", "not_shared", "unknown": the words of the trace, the script and recordings.
const char* shareResultName(ShareService::Result result);
std::optional<ShareService::Result> parseShareResult(std::string_view word);

// Opens a link with whatever handles it.
class LinkService {
  public:
    virtual ~LinkService() = default;
    virtual void open(std::string_view url) = 0;
};

// Scheduled local notifications (reminders) and their channels.
class NotificationService {
  public:
    struct Channel {
        std::string id, name, description;
        int importance = 3;
        bool canBypassDnd = false, canShowBadge = false, enableLights = false,
             enableVibration = false;
        int lockScreenVisibility = 0;
    };
    struct Color8 {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    struct Notification {
        std::string title, body, smallIcon, largeIcon;
        Color8 color;
        // When it is due: the local date and time with its UTC offset (ISO 8601), and the same
        // moment in seconds since 1970 UTC.
        std::string fireTime;
        std::int64_t fireUnixSeconds = 0;
    };
    virtual ~NotificationService() = default;
    virtual void registerChannel(const Channel& channel) = 0;
    // Returns false when the reminder could not be kept.
    virtual bool schedule(const Notification& n, std::string_view channelId) = 0;
};

// The hosted game back-end (sign-in, the "High Score" statistic, its leaderboard, display names).
// Every request is answered exactly once, on the frame loop's thread and in a later frame than
// the one that sent it: by `ok` or by `err`, never both.
class BackendService {
  public:
    struct Entry {
        int position = 0;  // counted from 0, as the service counts
        std::string displayName;
        bool hasDisplayName = false;  // a player who never named themselves has none
        std::string playerId;
        std::int64_t value = 0;
    };
    // Where the signed-in player stands on the whole board.
    struct Standing {
        std::int64_t position = 0;  // counted from 0
        std::int64_t value = 0;
    };
    // One answer to a leaderboard request.
    struct Page {
        std::vector<Entry> entries;
        std::int64_t total = -1;  // players on the whole board; -1 when the service did not say
        std::optional<Standing> player;  // the signed-in player's place, on the page or beyond it
    };
    struct Error {
        // Unreachable: the request may go through later (no network, the service down or busy,
        // not signed in yet, a time-out). Refused: the service read it and said no; sending it
        // again gives the same answer.
        enum class Kind { Unreachable, Refused };
        Kind kind = Kind::Unreachable;
        std::string report;  // the whole story, for the log
        // Seconds the service asked to wait before the next try (its Retry-After); 0: it did
        // not say.
        double retryAfter = 0;
    };
    // What the service made of a statistic update, and later of the same submission when asked
    // about it. Queued is the only answer that is not final: the service plays the recording
    // again before the value counts (accepted), or finds it no longer above the player's best
    // (unchanged), takes a newer one of the same player in its place (replaced), or does not
    // take it (rejected, with its reason).
    struct Submission {
        enum class Status { Queued, Accepted, Unchanged, Replaced, Rejected };
        Status status = Status::Accepted;
        std::string id;        // the service's number for it, to ask about it later
        std::string replaced;  // the player's earlier submission this one took the place of
        std::string reason;    // why it was rejected
    };
    using OnError = std::function<void(const Error&)>;
    virtual ~BackendService() = default;
    // Signs this install in with its secret; later requests go out as that player.
    // `installId` is the install's public id (its recordings' `device` line); with
    // `proveInstallId` the sign-in also shows it, so that an install whose old id was its
    // sign-in keeps its player.
    virtual void login(std::string_view installSecret, std::string_view installId,
                       bool proveInstallId, std::function<void(std::string_view playerId)> ok,
                       OnError err) = 0;
    // `recording` is the replay of the game that made the value, for the service to re-play;
    // `ticket` the service's game ticket it was played with (empty for none).
    virtual void updateStatistic(std::string_view name, std::int64_t value,
                                 std::string_view recording, std::string_view ticket,
                                 std::function<void(const Submission&)> ok, OnError err) = 0;
    // What became of the submission the service numbered `id`.
    virtual void getSubmission(std::string_view id, std::function<void(const Submission&)> ok,
                               OnError err) = 0;
    virtual void getLeaderboard(std::string_view statistic, int startPosition, int maxResults,
                                std::function<void(const Page&)> ok, OnError err) = 0;
    virtual void updateDisplayName(std::string_view name, std::function<void()> ok,
                                   OnError err) = 0;

    // True when the back-end lives inside the game and needs no internet.
    virtual bool worksOffline() const { return false; }
    // True when it ranks only games played with one of its tickets (the service): a game
    // without a ticket stays on the device.
    virtual bool handsOutTickets() const { return false; }
    // False when there is no leaderboard to talk to at all (a page built without a service):
    // asking again later would only be told the same.
    virtual bool hasLeaderboard() const { return true; }

    // Engine side, at the start of each frame's input phase: answers that came in since the last
    // frame join the frame's inputs (so a recording holds them, each with its step) ...
    virtual void collectAnswers(std::vector<InputEvent>& inputs) {}
    // ... and each one reaches its request's callback when the input phase handles it.
    virtual void deliverAnswer(std::string_view answer) {}
};

// "queued", "accepted", "unchanged", "replaced", "rejected": the service's words, which its
// answers, the trace and recordings use.
const char* submissionStatusName(BackendService::Submission::Status status);
std::optional<BackendService::Submission::Status> parseSubmissionStatus(std::string_view word);

// The recording of the game being played, as a replay file's text: what a score made in it is
// verified with. It starts where that game's scene was built, with the state the run was in
// then, so its size follows the game, not the run that played it.
class RunRecorder {
  public:
    virtual ~RunRecorder() = default;
    // The game so far, the step running now included (a score is made in the step that ends
    // its game); after the game, the whole of it. Empty when no game was recorded.
    virtual std::string currentGameRecording() = 0;
    // The leaderboard service's ticket that game is played with; empty for none.
    virtual std::string currentGameTicket() { return {}; }
};

// Reads the drawn frame at the end of a frame into a PNG file.
class ScreenCaptureService {
  public:
    virtual ~ScreenCaptureService() = default;
    // Asks for the frame being drawn now; `onDone` runs after it was written (or failed).
    virtual void captureAtEndOfFrame(const std::filesystem::path& file,
                                     std::function<void(bool ok)> onDone) = 0;
};

}  // namespace qv
