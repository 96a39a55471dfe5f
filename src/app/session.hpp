#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "app/options.hpp"
#include "gamecore/game_result.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_driver.hpp"
#include "platform/headless/replay.hpp"
#include "platform/headless/script.hpp"

namespace qv {

class AudioSink;
class DisplayService;
class LinkService;
class ScreenCaptureService;
class ShareService;
class GameNetworkService;
class NotificationService;
class BackendService;
class ReminderPresenter;

// Services a front-end brings; the session fills the rest with recording stand-ins.
struct FrontEndServices {
    AudioSink* audio = nullptr;
    DisplayService* display = nullptr;
    LinkService* links = nullptr;
    ScreenCaptureService* capture = nullptr;
    ShareService* share = nullptr;
    GameNetworkService* gameNetwork = nullptr;
    BackendService* backend = nullptr;
    // Shows due reminders (desktop or browser notifications); without one they only go into
    // the trace.
    ReminderPresenter* reminderPresenter = nullptr;
    // Called after every write of the preference, analytics and reminder stores (the browser
    // copies its data folder to IndexedDB then).
    void (*afterStoreWrite)() = nullptr;
};

// One run of the game: its services, engine, scenes, input sources (script, replay, autopilot)
// and what it writes at the end (recording, scene dump). The window and the headless runner
// both drive a session, one step at a time.
class Session : public RunRecorder {
  public:
    // Returns the exit status instead when the options cannot be served (a bad script line, an
    // unreadable replay, an unknown scene).
    static std::variant<std::unique_ptr<Session>, int> create(const RunOptions& options,
                                                              FrontEndServices frontEnd,
                                                              bool interactive);
    ~Session();
    // For a front-end that would open a window first: the exit status (3, with one line) when
    // another game process holds the data folder. The session takes the lock itself.
    static std::optional<int> checkDataFolderFree(const RunOptions& options);

    Engine& engine() { return *engine_; }
    const RunOptions& options() const { return options_; }
    // Feeds the inputs that are due, runs one step and tells whether the run goes on.
    bool step();
    bool finished() const { return finished_; }
    // Writes the recording and the scene dump; returns the exit status.
    int finish();
    // The recording of the game being played (or of the last one), up to the step running now.
    std::string currentGameRecording() override;
    std::string currentGameTicket() override;
    // How the first games of the run ended, in order: at most kKeptGameResults of them, so a
    // run of many thousand games holds no more than a run of a few.
    static constexpr std::size_t kKeptGameResults = 64;
    const std::vector<GameResult>& gameResults() const { return gameResults_; }

    struct State;

  private:
    Session() = default;
    void feedInputs();
    // The jobs of create, in their order; each returns an exit status when it cannot go on.
    std::optional<int> takeReplay(std::optional<Recording>& replay);
    std::optional<int> readScript();
    std::optional<int> openTrace();
    std::optional<int> openStores(const std::optional<std::filesystem::path>& dataDir,
                                  const Recording* replay);
    void openLeaderboard(const std::optional<std::filesystem::path>& dataDir,
                         const Recording* replay);
    Services connectServices(const FrontEndServices& frontEnd);
    void startRecording(const std::optional<std::filesystem::path>& dataDir,
                        const Recording* replay);
    // Each game gets a recording of its own, from the step its scene is built in to the step
    // that asks for the next scene.
    static void sceneBuilt(void* context, Engine& engine, std::string_view name);
    static void inputHandled(void* context, std::uint64_t frame, const InputEvent& e);
    void takeGameTicket(Engine& engine);
    void startGameRecording(Engine& engine);
    void finishGameRecording(std::uint64_t frames);
    std::optional<int> startScene(const Services& services);
    std::optional<int> setInputsAndEnd(std::optional<Recording>& replay);
    void showDueReminders();

    RunOptions options_;
    std::unique_ptr<State> state_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<InputDriver> driver_;
    std::vector<ScriptInput> script_;
    std::size_t nextScript_ = 0;
    std::vector<Recording::Input> replayInputs_;
    std::size_t nextReplay_ = 0;
    // The step a replay picks its recorded run up at (0 for a whole run): --frames and
    // --seconds count from there.
    std::uint64_t firstFrame_ = 0;
    // The header of the run's recording (its inputs go straight to the file).
    Recording recording_;
    std::vector<GameResult> gameResults_;
    bool recordingOn_ = false;
    std::uint64_t stopFrame_ = UINT64_MAX;
    bool interactive_ = false;
    bool frontEndBackend_ = false;
    bool finished_ = false;
};

}  // namespace qv
