#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    virtual ~GameNetworkService() = default;
    virtual void initialize(std::function<void()> onInitialized) = 0;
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

// The hosted game back-end (leaderboards, statistics, display names).
class BackendService {
  public:
    struct Entry {
        int position = 0;
        std::string displayName, playerId;
        std::int64_t value = 0;
    };
    using OnError = std::function<void(std::string_view report)>;
    virtual ~BackendService() = default;
    virtual void login(std::string_view customId, std::function<void(std::string_view playerId)> ok,
                       OnError err) = 0;
    virtual void updateStatistic(std::string_view name, std::int64_t value,
                                 std::function<void()> ok, OnError err) = 0;
    virtual void getLeaderboard(std::string_view statistic, int startPosition, int maxResults,
                                std::function<void(const std::vector<Entry>&)> ok, OnError err) = 0;
    virtual void updateDisplayName(std::string_view name, std::function<void()> ok,
                                   OnError err) = 0;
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
