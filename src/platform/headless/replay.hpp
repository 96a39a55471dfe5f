#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/services/ticket_store.hpp"

namespace qv {

// Everything that makes a run the same run again: its seed, screen, step length, the device
// facts and stored preferences it started with, and each input with the step it came in.
//
// A recording may also start part way into a run (one game of a long session): it then says at
// which step, with the random generator's state, the focus, the leaderboard client's requests
// and the game's own values that outlive scenes, as they were there.
struct Recording {
    int version = 2;  // of the text it was read from (the writer always writes the newest)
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
    // The leaderboard was a service over the network, which hands out game tickets (a run
    // with neither, such as a page without a service, has no leaderboard to talk to).
    bool leaderboardService = false;
    // The leaderboard service's ticket the game was played with (its whole text), or empty:
    // the service takes a score only from a game that started from its ticket's seed.
    std::string ticket;
    std::vector<PrefEntry> prefs;
    // The wall-clock time the run started (seconds since 1970 UTC): the game's clock reads this
    // plus the simulated time, so a replayed first launch queues its reminders for the same times.
    std::int64_t startUnixSeconds = 0;
    // Scores that waited for the leaderboard service when the recording began (without their
    // own recordings: a replay only needs to send the same requests again).
    struct WaitingScore {
        std::int64_t id = 0;
        std::int64_t value = 0;
        std::string statistic;
        std::string ticket;  // the ticket its game was played with, if any
        // The service's number for it once it queued it: the score waits for its verdict.
        std::string submission;
    };
    std::vector<WaitingScore> outbox;
    // The leaderboard service's tickets the install kept unused when the recording began (a
    // whole run's recording: its games take their tickets from them).
    std::vector<StoredTicket> ticketStock;

    // Where a recording that starts part way into a run picks it up: the number of steps run
    // before it (its first step has that number, and times count from the run's start), and
    // the random generator's state then (none: the seed's).
    std::uint64_t startFrame = 0;
    std::optional<Random::State> random;
    bool focused = true;
    // The leaderboard client's next request number, and the requests still waiting for their
    // answer then, by number and call name ("login", ...).
    std::uint64_t backendNextId = 1;
    struct WaitingRequest {
        std::uint64_t id = 0;
        std::string call;
        friend bool operator==(const WaitingRequest&, const WaitingRequest&) = default;
    };
    std::vector<WaitingRequest> backendWaiting;
    // The game's own values that outlive scenes, as (name, text) pairs the game reads back; the
    // recording only carries them.
    std::vector<std::pair<std::string, std::string>> values;

    struct Input {
        std::uint64_t frame;  // the step it came in, counted from the run's start
        InputEvent event;
    };
    std::vector<Input> inputs;
    // The step the recorded run stopped at, counted from the run's start (so frames minus
    // startFrame steps are recorded).
    std::uint64_t frames = 0;
};

// A small text format, one item a line: "seed 7", "pref text bestTime 60", ..., a tap as
// "12 Q3AAAA RDbAAA" (steps after the previous input, the two coordinates' float bits), any
// other input as "input 3 focus off", and "frames 5000". Texts are percent-escaped so any name
// or typed text fits on one line. A `frames` line may come more than once: a recording written
// as the run goes puts one after a simulated second without inputs, so a run killed part way
// leaves a whole recording up to about there. The last `frames` line counts, or the step of
// an input after it (a run killed while it was written); a cut last line or a number out of
// range make the file an error that names the line. Version 1 files (absolute steps, every
// input as "input STEP KIND ...", no inputs after the last `frames` line) read as before.
bool writeRecording(const Recording& r, const std::filesystem::path& file);
std::string recordingText(const Recording& r);
std::variant<Recording, std::string> readRecording(const std::filesystem::path& file);
// The same from text already in memory (a recording that came over the network); `name` goes
// into the error messages.
std::variant<Recording, std::string> readRecording(std::istream& in, const std::string& name);
// The same for the text of a file; `name` starts each error message.
std::variant<Recording, std::string> parseRecording(std::string_view text, std::string_view name);

// Writes a recording as the run goes: the header at once, each input as it comes, and at the
// end of a step a `frames` line when a simulated second passed without any line; what a step
// wrote is flushed to the file at its end. It can keep the text in memory as well, for a
// recording that is wanted before it ends (a best time goes out with its game's recording).
class RecordingWriter {
  public:
    // To a file, and in memory too when `keepText`. Null, with `error` set, when the file cannot
    // be written.
    static std::unique_ptr<RecordingWriter> open(const std::filesystem::path& file,
                                                 const Recording& header, std::string& error,
                                                 bool keepText = false);
    // Only in memory.
    static std::unique_ptr<RecordingWriter> inMemory(const Recording& header);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void input(std::uint64_t frame, const InputEvent& event);
    // After each step, with the number of steps run so far (counted from the run's start).
    void endStep(std::uint64_t frames);
    // The last `frames` line; true when everything reached the file. Nothing is written after.
    bool finish(std::uint64_t frames);
    bool finished() const { return finished_; }

    // The kept text as a whole recording that ends after `frames` steps (the steps recorded so
    // far, or the step running now); once finished, the finished recording. Empty when the text
    // is not kept.
    std::string textUpTo(std::uint64_t frames) const;
    std::uint64_t startFrame() const { return start_; }
    std::size_t keptBytes() const { return kept_.size(); }

  private:
    RecordingWriter(std::FILE* file, const Recording& header, bool keepText);
    void put(std::string_view text);
    void framesLine(std::uint64_t frames);
    std::FILE* file_;
    bool keep_;
    std::string kept_;
    std::string line_;
    bool pending_ = false;
    bool ok_ = true;
    bool finished_ = false;
    std::uint64_t stepsPerSecond_ = 60;
    std::uint64_t start_ = 0;
    std::uint64_t lastInput_ = 0;  // the step the next input's count starts from
    std::uint64_t covered_ = 0;    // the recording so far replays up to this step
};

// Where an engine that plays the recording picks up the recorded run (Engine::pickUp): its
// first step, random state and focus.
struct EnginePickUp;
EnginePickUp pickUpPointOf(const Recording& r);

}  // namespace qv
