#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

// Everything that makes a run the same run again: its seed, screen, step length, the device
// facts and stored preferences it started with, and each input with the step it came in.
struct Recording {
    std::uint64_t seed = 1;
    Screen screen{};
    int fps = 60;
    std::string scene;
    std::string installer;
    std::string language;
    bool online = false;
    // The custom id of the install that played (its data folder's `device-id`, or one made for
    // a run without a data folder). The online leaderboard takes a recording only from that
    // install.
    std::string deviceId;
    // The leaderboard lived inside the game (it signs in without internet).
    bool localLeaderboard = false;
    // The leaderboard service's ticket the game was played with (its whole text), or empty:
    // the service takes a score only from a game that started from its ticket's seed.
    std::string ticket;
    std::vector<PrefEntry> prefs;
    // The wall-clock time the run started (seconds since 1970 UTC): the game's clock reads this
    // plus the simulated time, so a replayed first launch queues its reminders for the same times.
    std::int64_t startUnixSeconds = 0;
    // Scores that waited for the leaderboard service when the run began (without their own
    // recordings: a replay only needs to send the same requests again).
    struct WaitingScore {
        std::int64_t id = 0;
        std::int64_t value = 0;
        std::string statistic;
    };
    std::vector<WaitingScore> outbox;
    struct Input {
        std::uint64_t frame;
        InputEvent event;
    };
    std::vector<Input> inputs;
    std::uint64_t frames = 0;  // how many steps the recorded run took
};

// A small text format, one item a line: "seed 7", "pref text bestTime 60", "input 120 tap 960
// 540", ..., "frames 5000". Texts are percent-escaped so any name or typed text fits on one
// line. A `frames` line may come more than once: a recording written as the run goes puts one
// after each step's inputs, so a run killed part way leaves a whole recording up to there. The
// last `frames` line counts; inputs after it, a cut last line or a number out of range make the
// file an error that names the line.
bool writeRecording(const Recording& r, const std::filesystem::path& file);
std::string recordingText(const Recording& r);
std::variant<Recording, std::string> readRecording(const std::filesystem::path& file);
// The same from text already in memory (a recording that came over the network); `name` goes
// into the error messages.
std::variant<Recording, std::string> readRecording(std::istream& in, const std::string& name);
// The same for the text of a file; `name` starts each error message.
std::variant<Recording, std::string> parseRecording(std::string_view text, std::string_view name);

// Writes a recording as the run goes: the header at once, each input as it comes, and at the
// end of a step that had inputs (and once a simulated second) a `frames` line, all flushed to
// the file.
class RecordingWriter {
  public:
    // Null, with `error` set, when the file cannot be written.
    static std::unique_ptr<RecordingWriter> open(const std::filesystem::path& file,
                                                 const Recording& header, std::string& error);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void input(std::uint64_t frame, const InputEvent& event);
    // After each step, with the number of steps run so far.
    void endStep(std::uint64_t frames);
    // The last `frames` line; true when everything reached the file.
    bool finish(std::uint64_t frames);

  private:
    explicit RecordingWriter(std::FILE* file) : file_(file) {}
    void put(const std::string& text);
    std::FILE* file_;
    std::string line_;
    bool pending_ = false;
    bool ok_ = true;
    std::uint64_t stepsPerSecond_ = 60;
    std::uint64_t lastFrames_ = 0;
};

}  // namespace qv
