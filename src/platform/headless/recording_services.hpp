#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_sink.hpp"
#include "platform/device_services.hpp"
#include "platform/share_sheet.hpp"
#include "platform/trace.hpp"

namespace qv {

// Headless stand-ins for the platform services: each records its calls (for tests) and writes
// them into the trace; none opens a window, a socket or another program.

class RecordingAudioSink : public AudioSink {
  public:
    void play(std::uint64_t sourceId, ClipId clip, bool loop) override;
    void stop(std::uint64_t sourceId) override;
    void release(std::uint64_t sourceId) override { stop(sourceId); }
    void setMuted(bool m) override { muted_ = m; }
    bool muted() const override { return muted_; }
    // Clips playing now, by source: a looping song stays until stopped; effects count as
    // playing until their source stops or restarts.
    std::vector<std::pair<std::uint64_t, std::string>> playing;
    // Every clip started, in order; kept only while `keepHistory` (tests), so long runs do not
    // grow it.
    std::vector<std::string> started;
    bool keepHistory = true;

  private:
    bool muted_ = false;
};

class RecordingDisplay : public DisplayService {
  public:
    explicit RecordingDisplay(Trace& trace) : trace_(trace) {}
    void setTargetFrameRate(int fps) override;
    void setNeverSleep(bool never) override;
    void setOrientation(Orientation o) override;
    int targetFrameRate = -1;
    bool neverSleep = false;
    int orientationChanges = 0;

  private:
    Trace& trace_;
};

class RecordingGameNetwork : public GameNetworkService {
  public:
    explicit RecordingGameNetwork(Trace& trace) : trace_(trace) {}
    void initialize(const Settings& settings, std::function<void()> onInitialized) override;
    int initializations = 0;
    void authenticate(std::function<void(bool)> onResult) override;
    void submitScore(std::string_view leaderboardId, std::int64_t score) override;
    void showLeaderboardOverlay() override;
    std::vector<std::pair<std::string, std::int64_t>> submitted;
    int overlaysShown = 0;

  private:
    Trace& trace_;
};

// The headless share sheet: answered by a script's `share` lines or a replay's.
class RecordingShare : public InputAnsweredShareSheet {
  public:
    explicit RecordingShare(Trace& trace) { setTrace(&trace); }
};

class RecordingLinks : public LinkService {
  public:
    explicit RecordingLinks(Trace& trace) : trace_(trace) {}
    void open(std::string_view url) override;
    std::vector<std::string> opened;

  private:
    Trace& trace_;
};

class RecordingNotifications : public NotificationService {
  public:
    explicit RecordingNotifications(Trace& trace) : trace_(trace) {}
    void registerChannel(const Channel& channel) override;
    bool schedule(const Notification& n, std::string_view channelId) override;
    std::vector<Channel> channels;
    std::vector<std::pair<std::string, Notification>> scheduled;  // channel id, record

  private:
    Trace& trace_;
};

// Records every capture. It writes no picture itself: a front-end that can draw headless
// offscreen (the app's) hands its own capture to the engine instead, and this one reports
// failure, as a platform without a readable frame would.
class RecordingCapture : public ScreenCaptureService {
  public:
    explicit RecordingCapture(Trace& trace) : trace_(trace) {}
    void captureAtEndOfFrame(const std::filesystem::path& file,
                             std::function<void(bool)> onDone) override;
    std::vector<std::string> files;
    bool succeed = false;  // tests: report the capture as written

  private:
    Trace& trace_;
};

}  // namespace qv
