/*
 * Answers platform service calls without a device: calls are noted in public members, in the
 * trace, or both. Callbacks, when given, run inside the call itself, so a caller must be ready for
 * the answer before the call returns. Initialization and sign-in report success at once; a capture
 * reports whatever `succeed` holds.
 */
#include "platform/headless/recording_services.hpp"

#include <algorithm>

#include "platform/stored_reminders.hpp"

namespace qv {

void RecordingAudioSink::play(std::uint64_t sourceId, ClipId clip, bool) {
    // Dropping the source's old entry first keeps at most one clip per source in `playing`; a
    // restarted source moves to the end.
    stop(sourceId);
    playing.emplace_back(sourceId, std::string(clip.name));
    if (keepHistory) started.emplace_back(clip.name);
}

void RecordingAudioSink::stop(std::uint64_t sourceId) {
    std::erase_if(playing, [&](const auto& p) { return p.first == sourceId; });
}

void RecordingDisplay::setTargetFrameRate(int fps) {
    targetFrameRate = fps;
    trace_.event("display").field("call", "target_frame_rate").field("fps", fps);
}

void RecordingDisplay::setNeverSleep(bool never) {
    neverSleep = never;
    trace_.event("display").field("call", "never_sleep").field("value", never);
}

void RecordingDisplay::setOrientation(Orientation o) {
    ++orientationChanges;
    // Indexed by the enum's number, so the order here must match Orientation, and a new value
    // needs its own name.
    const char* names[] = {"landscape_left", "landscape_right", "portrait", "auto"};
    trace_.event("display").field("call", "orientation").field("value", names[int(o)]);
}

void RecordingGameNetwork::initialize(const Settings& settings,
                                      std::function<void()> onInitialized) {
    ++initializations;
    trace_.event("game_network")
        .field("call", "initialize")
        .field("cloud_saving", settings.cloudSaving)
        .field("auto_sign_in", settings.autoSignIn)
        .field("auto_cloud_load", settings.autoCloudLoad);
    if (onInitialized) onInitialized();
}

void RecordingGameNetwork::authenticate(std::function<void(bool)> onResult) {
    trace_.event("game_network").field("call", "authenticate");
    if (onResult) onResult(true);
}

void RecordingGameNetwork::submitScore(std::string_view leaderboardId, std::int64_t score) {
    // The id is copied into a string, as a view could dangle once the call returns.
    submitted.emplace_back(std::string(leaderboardId), score);
    trace_.event("game_network")
        .field("call", "submit_score")
        .field("leaderboard", leaderboardId)
        .field("score", score);
}

void RecordingGameNetwork::showLeaderboardOverlay() {
    ++overlaysShown;
    trace_.event("game_network").field("call", "show_leaderboard");
}

void RecordingLinks::open(std::string_view url) {
    opened.emplace_back(url);
    trace_.event("link").field("url", url);
}

void RecordingNotifications::registerChannel(const Channel& channel) {
    channels.push_back(channel);
    trace_.event("reminder_channel").field("id", channel.id).field("name", channel.name);
}

bool RecordingNotifications::schedule(const Notification& n, std::string_view channelId) {
    scheduled.emplace_back(std::string(channelId), n);
    traceReminder(trace_, n, channelId);
    return true;
}

void RecordingCapture::captureAtEndOfFrame(const std::filesystem::path& file,
                                           std::function<void(bool)> onDone) {
    // `files` keeps the path as given, while the trace gets only the file name, so the folder used
    // does not change the trace.
    files.push_back(file.string());
    trace_.event("capture").field("file", file.filename().string()).field("ok", succeed);
    if (onDone) onDone(succeed);
}

}  // namespace qv
