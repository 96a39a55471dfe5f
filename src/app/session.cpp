#include "app/session.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include "platform/web/fetch_transport.hpp"
#else
#include "app/embedded_leaderboard.hpp"
#include "platform/net/http_transport.hpp"
#endif
#include "build_settings.hpp"
#include "game/game_start_values.hpp"
#include "gamecore/scene_names.hpp"
#include "localization/available_locales.hpp"
#include "platform/audio_sink.hpp"
#include "platform/backend/backend_client.hpp"
#include "platform/backend/game_ticket.hpp"
#include "platform/headless/recording_services.hpp"
#include "platform/headless/replay_leaderboard.hpp"
#include "platform/scene.hpp"
#include "platform/scene_dump.hpp"
#include "platform/services/data_folder_lock.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/device_id.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/localization_settings.hpp"
#include "platform/services/log.hpp"
#include "platform/services/memory_analytics.hpp"
#include "platform/services/memory_preference_store.hpp"
#include "platform/services/reminder_store.hpp"
#include "platform/services/score_outbox.hpp"
#include "platform/services/sqlite_analytics.hpp"
#include "platform/services/sqlite_preference_store.hpp"
#include "platform/services/ticket_store.hpp"
#include "platform/stored_reminders.hpp"
#include "platform/traced_services.hpp"
#include "scenes/scenes.hpp"

namespace qv {

// The clock the game reads: the time the run started plus its simulated time, so a replay
// reads the very times its recording read (a first launch's reminders fall on the same times).
class RunClock : public WallClock {
  public:
    std::int64_t unixSecondsNow() const override {
        return start + (engine ? std::int64_t(engine->time()) : 0);
    }
    std::int64_t start = 0;
    const Engine* engine = nullptr;
};

// Everything the session owns besides the engine, in the order it must be built and torn down.
struct Session::State {
    Trace trace;
    StderrLog log;
    DataFolderLock lock;
    bool dataReadOnly = false;
    std::unique_ptr<PreferenceStore> prefsStore;
    std::unique_ptr<TracedPreferenceStore> prefs;
    std::unique_ptr<Analytics> analyticsStore;
    std::unique_ptr<TracedAnalytics> analytics;
    DeviceFacts device;
    RecordingAudioSink audio;
    std::unique_ptr<RecordingDisplay> display;
    std::unique_ptr<RecordingGameNetwork> gameNetwork;
    std::unique_ptr<RecordingShare> share;
    std::unique_ptr<RecordingLinks> links;
    std::unique_ptr<LocalizationSettings> localization;
    SystemWallClock systemClock;
    RunClock clock;
    std::unique_ptr<ReminderStore> reminderStore;
    TraceOnlyPresenter tracePresenter;
    std::unique_ptr<StoredReminders> reminders;
    std::unique_ptr<ScoreOutbox> outbox;
    // The service's game tickets not used yet, and the one the current (or last) game plays.
    std::unique_ptr<TicketStore> tickets;
    std::string gameTicket;
    // A replay of one game plays it with the ticket its recording names, once.
    std::string replayTicket;
    std::unique_ptr<BackendClient> backend;
    std::unique_ptr<ReplayLeaderboard> replayLeaderboard;
    BackendClient* backendInUse = nullptr;  // the run's own, or the replay's
    ScoreOutbox* outboxInUse = nullptr;
    std::unique_ptr<RecordingCapture> capture;
    std::string untilEvent;  // `"event":"NAME"` as it appears in a trace line
    bool untilSeen = false;
    std::filesystem::path recordingFile;
    std::unique_ptr<RecordingWriter> recordingWriter;
    // The game being played, or the last one: kept in memory for the leaderboard (a best goes
    // out with its game's recording), and with a data folder also in `gameRecordingFile`.
    std::filesystem::path gameRecordingFile;
    std::unique_ptr<RecordingWriter> gameWriter;
    // Opened at the start, so a path that cannot be written stops the run before it begins.
    Trace sceneDump;
};

namespace {

void watchTrace(void* context, std::string_view line) {
    auto* s = static_cast<Session::State*>(context);
    if (!s->untilSeen && line.find(s->untilEvent) != std::string_view::npos) s->untilSeen = true;
}

int folderTaken(const std::filesystem::path& dataDir) {
    std::fprintf(stderr, "quorvane: error: the game is already running with the data folder %s\n",
                 dataDir.string().c_str());
    return 3;
}

// The install's id as a folder that can only be read holds it; empty when it holds none.
std::string storedDeviceId(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / kDeviceIdFileName);
    std::string id;
    if (in && std::getline(in, id) && looksLikeDeviceId(id)) return id;
    return {};
}

std::string levelText(LogLevel l) {
    return logLevelName(l);
}

// 32 random hex digits, like a kept install id, for an install that keeps nothing.
std::string idForThisRunOnly() {
    std::random_device device;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return text;
}

// Where the leaderboard's requests go: the service at --backend or the build's address (a
// page's address may name one only in a safe shape, checked by the page), else, on the desktop,
// the game's own leaderboard in the data folder. (A replay sends nothing: the answers are in its
// recording.)
std::unique_ptr<BackendTransport> chooseTransport(
    const RunOptions& o, const std::optional<std::filesystem::path>& dataDir, Log& log) {
#ifdef __EMSCRIPTEN__
    // A page cannot run the leaderboard core (it plays bests again on a thread of its own):
    // without a service to talk to, its leaderboard says so, and the game plays on.
    (void)dataDir;
    std::string url = o.backendUrl.empty() ? std::string(settings::backendUrl) : o.backendUrl;
    if (!url.empty())
        return std::make_unique<web::FetchTransport>(
            web::FetchTransportSettings{url, settings::backendTimeoutSeconds});
    log.info("no leaderboard service is set for this page");
    return std::make_unique<NoServiceTransport>("this page has no leaderboard service set");
#else
    std::string url = o.backendUrl.empty() ? std::string(settings::backendUrl) : o.backendUrl;
    if (!url.empty())
        return std::make_unique<HttpTransport>(
            HttpTransportSettings{url, settings::backendTimeoutSeconds});
    // A run without a data folder keeps its own leaderboard only as long as it runs.
    std::filesystem::path file =
        dataDir ? *dataDir / kLeaderboardFileName : std::filesystem::path();
    if (auto embedded = openEmbeddedLeaderboard(file, log)) return embedded;
    return std::make_unique<NoServiceTransport>("the game's own leaderboard could not be opened");
#endif
}

}  // namespace

Session::~Session() {
    engine_.reset();
    driver_.reset();
}

std::variant<std::unique_ptr<Session>, int> Session::create(const RunOptions& options,
                                                            FrontEndServices frontEnd,
                                                            bool interactive) {
    std::unique_ptr<Session> s(new Session());
    s->options_ = options;
    s->interactive_ = interactive;
    s->frontEndBackend_ = frontEnd.backend != nullptr;
    s->state_ = std::make_unique<State>();
    const RunOptions& o = s->options_;

    std::optional<Recording> replay;
    if (auto status = s->takeReplay(replay)) return *status;
    if (auto status = s->readScript()) return *status;
    if (auto status = s->openTrace()) return *status;

    // Where data lives. A headless run without --data-dir starts as a fresh install in memory,
    // so simulations never touch the player's own preferences; a replay always does.
    std::optional<std::filesystem::path> dataDir = o.dataDir;
    if (!dataDir && !o.headless) dataDir = defaultDataDir();
    s->state_->clock.start = replay               ? replay->startUnixSeconds
                             : o.startUnixSeconds ? *o.startUnixSeconds
                                                  : s->state_->systemClock.unixSecondsNow();
    if (auto status = s->openStores(dataDir, replay ? &*replay : nullptr)) return *status;
    s->openLeaderboard(dataDir, replay ? &*replay : nullptr);
    Services services = s->connectServices(frontEnd);
    s->startRecording(dataDir, replay ? &*replay : nullptr);
    if (auto status = s->startScene(services)) return *status;
    if (auto status = s->setInputsAndEnd(replay)) return *status;
    return s;
}

std::optional<int> Session::checkDataFolderFree(const RunOptions& o) {
    if (o.replay) return std::nullopt;
    std::filesystem::path dir = o.dataDir ? *o.dataDir : defaultDataDir();
    DataFolderLock probe;
    if (folderWritable(dir) && probe.take(dir) == DataFolderLock::Outcome::TakenByAnother)
        return folderTaken(dir);
    return std::nullopt;
}

// A replay brings its own seed, screen, step length, device facts and starting preferences.
std::optional<int> Session::takeReplay(std::optional<Recording>& replay) {
    RunOptions& o = options_;
    if (!o.replay) return std::nullopt;
    auto r = readRecording(*o.replay);
    if (auto* err = std::get_if<std::string>(&r)) {
        std::fprintf(stderr, "quorvane: error: %s\n", err->c_str());
        return 2;
    }
    replay = std::get<Recording>(std::move(r));
    o.seed = replay->seed;
    if (!o.screenGiven || o.headless) o.screen = replay->screen;
    o.fps = replay->fps;
    o.scene = replay->scene;
    o.installer = replay->installer;
    o.language = replay->language;
    o.online = replay->online;
    // A recording of one game of a run goes on from that run's step: the replay's own steps
    // count from there.
    firstFrame_ = replay->startFrame;
    if (!o.frames && !o.seconds && o.until.empty()) o.frames = replay->frames - replay->startFrame;
    return std::nullopt;
}

std::optional<int> Session::readScript() {
    const RunOptions& o = options_;
    if (!o.script) return std::nullopt;
    std::ifstream in(*o.script);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseScript(text.str());
    if (auto* err = std::get_if<ScriptError>(&parsed)) {
        std::fprintf(stderr, "quorvane: error: %s:%d: %s\n", o.script->string().c_str(), err->line,
                     err->message.c_str());
        return 2;
    }
    script_ = std::get<std::vector<ScriptInput>>(std::move(parsed));
    return std::nullopt;
}

std::optional<int> Session::openTrace() {
    State& st = *state_;
    const RunOptions& o = options_;
    if (o.trace && !st.trace.open(*o.trace)) {
        std::fprintf(stderr, "quorvane: error: cannot write the trace file %s\n",
                     o.trace->string().c_str());
        return 2;
    }
    if (o.dumpScene && !st.sceneDump.open(*o.dumpScene)) {
        std::fprintf(stderr, "quorvane: error: cannot write the scene dump file %s\n",
                     o.dumpScene->string().c_str());
        return 2;
    }
    st.log.setListener([&trace = st.trace](LogLevel level, std::string_view text) {
        trace.event("log").field("level", levelText(level)).field("text", text);
    });
    return std::nullopt;
}

// Preferences and analytics: a replay's own starting preferences, the data folder's files, or
// memory for a fresh install.
std::optional<int> Session::openStores(const std::optional<std::filesystem::path>& dataDir,
                                       const Recording* replay) {
    State& st = *state_;
    if (dataDir && !replay) {
        st.dataReadOnly = !folderWritable(*dataDir);
        // Two games on one folder would each overwrite the other's plays and best time.
        if (!st.dataReadOnly && st.lock.take(*dataDir) == DataFolderLock::Outcome::TakenByAnother)
            return folderTaken(*dataDir);
    }
    if (replay) {
        st.prefsStore = std::make_unique<MemoryPreferenceStore>(replay->prefs);
        st.analyticsStore = std::make_unique<MemoryAnalytics>();
    } else if (dataDir && st.dataReadOnly) {
        // The player's progress is still theirs to see and play on; nothing is written back.
        st.log.warning("the data folder " + dataDir->string() +
                       " can only be read: the stored best time, medals and plays are loaded, "
                       "but changes will not be kept");
        st.prefsStore = SqlitePreferenceStore::openCopy(*dataDir / kPrefsFileName, st.log);
        st.analyticsStore = std::make_unique<MemoryAnalytics>();
    } else if (dataDir) {
        st.prefsStore = SqlitePreferenceStore::open(*dataDir / kPrefsFileName, st.log);
        st.analyticsStore = SqliteAnalytics::open(*dataDir / kAnalyticsFileName, st.log);
    } else {
        st.prefsStore = std::make_unique<MemoryPreferenceStore>();
        st.analyticsStore = std::make_unique<MemoryAnalytics>();
    }
    st.prefs = std::make_unique<TracedPreferenceStore>(*st.prefsStore, st.trace);
    st.analytics = std::make_unique<TracedAnalytics>(*st.analyticsStore, st.trace);
    // Reminders live beside the preferences; a run without a data folder (or a replay) keeps
    // them in memory.
    std::optional<std::filesystem::path> reminderFile;
    if (dataDir && !replay && !st.dataReadOnly) reminderFile = *dataDir / kRemindersFileName;
    st.reminderStore = ReminderStore::open(reminderFile, st.log);
    return std::nullopt;
}

// The leaderboard's side: this install's id, the scores waiting to be sent and the back-end.
// A replay has them from its recording and sends nothing.
void Session::openLeaderboard(const std::optional<std::filesystem::path>& dataDir,
                              const Recording* replay) {
    State& st = *state_;
    if (replay) {
        st.device.installId = replay->deviceId;
        st.replayLeaderboard = std::make_unique<ReplayLeaderboard>(*replay, st.trace);
        st.backendInUse = &st.replayLeaderboard->backend;
        st.outboxInUse = &st.replayLeaderboard->outbox;
        // The tickets the recorded run kept: its games take theirs as they did.
        st.tickets = std::make_unique<MemoryTicketStore>(replay->ticketStock);
        if (replay->leaderboardService) st.backendInUse->keepTickets(*st.tickets, st.clock);
        st.replayTicket = replay->ticket;
        return;
    }
    // A run without a data folder (or one that cannot keep its id) is an install that lasts as
    // long as the run.
    if (dataDir) {
        st.device.installId = st.dataReadOnly ? storedDeviceId(*dataDir)  // nothing may be made
                                              : deviceIdFor(*dataDir, st.log);
        InstallSecret secret = installSecretFor(*dataDir, !st.dataReadOnly, st.log);
        st.device.installSecret = secret.secret;
        st.device.installSecretKept = secret.kept;
    }
    if (st.device.installId.empty()) st.device.installId = idForThisRunOnly();
    if (st.device.installSecret.empty()) st.device.installSecret = secretForThisRunOnly();
    if (dataDir && !st.dataReadOnly)
        st.outbox = SqliteScoreOutbox::open(*dataDir / kOutboxFileName, st.log);
    else
        st.outbox = std::make_unique<MemoryScoreOutbox>();
    // A folder that can only be read keeps the game's own leaderboard in memory, as it does the
    // preferences.
    const std::optional<std::filesystem::path> keptIn = st.dataReadOnly ? std::nullopt : dataDir;
    st.backend =
        std::make_unique<BackendClient>(chooseTransport(options_, keptIn, st.log), st.trace);
    st.backendInUse = st.backend.get();
    st.outboxInUse = st.outbox.get();
    // A service ranks only games it gave a ticket to; the game's own leaderboard needs none
    // (nor does a run with no leaderboard at all, whose bests wait for one).
    if (st.backend->transport().service()) {
        if (dataDir && !st.dataReadOnly)
            st.tickets = SqliteTicketStore::open(*dataDir / kTicketsFileName, st.log);
        else
            st.tickets = std::make_unique<MemoryTicketStore>();
        st.backend->keepTickets(*st.tickets, st.clock);
    }
}

// Every service the engine reaches: the front-end's where it has one, else a recording one.
Services Session::connectServices(const FrontEndServices& frontEnd) {
    State& st = *state_;
    const RunOptions& o = options_;
    st.device.installer = o.installer;
    // Read again at each scene start: fixed by --online/--offline (or a replay), else from the
    // network interfaces (in a browser, from the browser); a script's `online` line fixes it
    // from its time on.
    st.device.internetFixed = o.online;
    st.device.probeInternet = internetReachable;
    st.device.internetReachable = o.online ? *o.online : internetReachable();
    st.device.language = o.language.empty() ? languageFromEnvironment() : languageCode(o.language);
    st.device.cacheFolder = cacheDir(o.dataDir);

    st.audio.keepHistory = false;
    st.audio.playing.reserve(64);
    st.display = std::make_unique<RecordingDisplay>(st.trace);
    st.gameNetwork = std::make_unique<RecordingGameNetwork>(st.trace);
    st.share = std::make_unique<RecordingShare>(st.trace);
    st.links = std::make_unique<RecordingLinks>(st.trace);
    // The scene texts start loading now, off the frame loop; the first frames wait for them.
    st.localization = std::make_unique<LocalizationSettings>(availableLocales(),
                                                             findCatalogDir(QV_BUILD_CATALOG_DIR),
                                                             std::string(sceneTextDomain), st.log);
    st.localization->beginInitialization(0);
    ReminderPresenter* presenter =
        frontEnd.reminderPresenter ? frontEnd.reminderPresenter : &st.tracePresenter;
    st.reminders =
        std::make_unique<StoredReminders>(*st.reminderStore, *presenter, st.trace, st.log);
    st.capture = std::make_unique<RecordingCapture>(st.trace);

    st.prefs->setAfterWrite(frontEnd.afterStoreWrite);
    st.analytics->setAfterWrite(frontEnd.afterStoreWrite);
    st.reminders->setAfterWrite(frontEnd.afterStoreWrite);
    if (st.outbox) st.outbox->setAfterWrite(frontEnd.afterStoreWrite);
    if (st.tickets && !options_.replay) st.tickets->setAfterWrite(frontEnd.afterStoreWrite);
    Services services;
    services.prefs = st.prefs.get();
    services.analytics = st.analytics.get();
    services.log = &st.log;
    services.audio = frontEnd.audio ? frontEnd.audio : &st.audio;
    services.device = &st.device;
    services.display = frontEnd.display ? frontEnd.display : st.display.get();
    services.gameNetwork = frontEnd.gameNetwork ? frontEnd.gameNetwork : st.gameNetwork.get();
    services.share = frontEnd.share ? frontEnd.share : st.share.get();
    services.links = frontEnd.links ? frontEnd.links : st.links.get();
    services.notifications = st.reminders.get();
    services.backend = frontEnd.backend ? frontEnd.backend : st.backendInUse;
    services.capture = frontEnd.capture ? frontEnd.capture : st.capture.get();
    services.localization = st.localization.get();
    services.clock = &st.clock;
    services.outbox = st.outboxInUse;
    services.recorder = this;
    if (o.mute) services.audio->setMuted(true);

    return services;
}

// The recording starts from the state this run starts from.
void Session::startRecording(const std::optional<std::filesystem::path>& dataDir,
                             const Recording* replay) {
    State& st = *state_;
    const RunOptions& o = options_;
    Recording& rec = recording_;
    rec.seed = o.seed;
    rec.screen = o.screen;
    rec.fps = o.fps;
    rec.installer = st.device.installer;
    rec.language = st.device.language;
    rec.startUnixSeconds = st.clock.start;
    rec.online = st.device.internetReachable;
    // The install that plays: its id goes into every recording, and a recording made from a
    // replay keeps the id of the install that played it first.
    rec.deviceId = st.device.installId;
    rec.localLeaderboard = st.backendInUse->transport().local();
    rec.leaderboardService = st.backendInUse->transport().service();
    rec.prefs = st.prefs->snapshot();
    for (const WaitingScore& w : st.outboxInUse->waiting())
        rec.outbox.push_back({w.id, w.value, w.statistic, w.ticket, w.submission});
    if (st.tickets) rec.ticketStock = st.tickets->stock(st.clock.unixSecondsNow());
    if (replay) {
        rec.ticket = replay->ticket;
        // A replay of one game records where that game picked its run up, as it did.
        rec.startFrame = replay->startFrame;
        rec.random = replay->random;
        rec.focused = replay->focused;
        rec.backendNextId = replay->backendNextId;
        rec.backendWaiting = replay->backendWaiting;
        rec.values = replay->values;
    }
    if (o.record)
        st.recordingFile = *o.record;
    else if (dataDir && !replay && !st.dataReadOnly)
        st.recordingFile = *dataDir / kReplaysFolderName / kRunRecordingFileName;
    if (dataDir && !replay && !st.dataReadOnly)
        st.gameRecordingFile = *dataDir / kReplaysFolderName / kGameRecordingFileName;
    recordingOn_ = !st.recordingFile.empty();
}

std::optional<int> Session::startScene(const Services& services) {
    State& st = *state_;
    const RunOptions& o = options_;
    EngineConfig config{o.screen, o.fps, o.seed};
    engine_ = std::make_unique<Engine>(config, services, st.trace);
    st.clock.engine = engine_.get();
    Engine& engine = *engine_;
    registerScenes(engine);
    if (o.replay) {
        // A recording of one game starts where that game's run was.
        engine.pickUp(pickUpPointOf(recording_));
        applyGameStartValues(engine, recording_.values);
    }
    std::string first = o.scene.empty() ? std::string(firstScene()) : o.scene;
    if (!engine.hasScene(first)) {
        std::fprintf(stderr, "quorvane: error: --scene: no scene is named \"%s\" (scenes: %s)\n",
                     first.c_str(), sceneNames().c_str());
        return 2;
    }
    recording_.scene = first;
    if (recordingOn_) {
        // The header goes out now and each input as it comes, so a run that is killed leaves
        // a recording that replays up to the last step with an input.
        std::string why;
        st.recordingWriter = RecordingWriter::open(st.recordingFile, recording_, why);
        if (!st.recordingWriter && o.record) {
            std::fprintf(stderr, "quorvane: error: cannot write the recording %s (%s)\n",
                         st.recordingFile.string().c_str(), why.c_str());
            return 2;
        }
        if (!st.recordingWriter) {
            st.log.error("cannot write the recording " + st.recordingFile.string() + " (" + why +
                         "); this run is not recorded");
            recordingOn_ = false;
        }
    }
    engine.loadScene(first);
    engine.setInputListener(inputHandled, this);
    engine.setSceneListener(sceneBuilt, this);
    engine.context().get<GameResultListeners>().add([this](const GameResult& r) {
        if (gameResults_.size() < kKeptGameResults) gameResults_.push_back(r);
    });

    return std::nullopt;
}

// Where the inputs come from (a replay, the autopilot) and when the run ends.
std::optional<int> Session::setInputsAndEnd(std::optional<Recording>& replay) {
    State& st = *state_;
    const RunOptions& o = options_;
    if (replay) replayInputs_ = std::move(replay->inputs);
    if (o.autoplay) {
        driver_ = makeAutopilot();
        if (!driver_) {
            std::fprintf(stderr, "quorvane: error: --autoplay: this build has no autopilot\n");
            return 2;
        }
    }
    // Reminders that came due while the game was closed show at launch (never in a replay,
    // whose reminders are not the player's).
    if (!replay) showDueReminders();
    if (o.frames) stopFrame_ = firstFrame_ + *o.frames;
    if (o.seconds) stopFrame_ = firstFrame_ + frameForTime(*o.seconds, o.fps);
    if (!o.until.empty()) {
        st.untilEvent = "\"event\":\"" + o.until + "\"";
        st.trace.setLineListener(watchTrace, &st);
    }
    // A headless run needs an end: 60 s of game time unless something else was asked for, and
    // an event that never comes stops the run after a simulated day.
    if (o.headless && stopFrame_ == UINT64_MAX)
        stopFrame_ = firstFrame_ + frameForTime(o.until.empty() ? 60.0 : 86400.0, o.fps);
    return std::nullopt;
}

void Session::feedInputs() {
    Engine& e = *engine_;
    std::uint64_t frame = e.frame();
    while (nextScript_ < script_.size() &&
           frameForTime(script_[nextScript_].time, options_.fps) <= frame) {
        e.input().queue().push_back(script_[nextScript_].event);
        ++nextScript_;
    }
    while (nextReplay_ < replayInputs_.size() && replayInputs_[nextReplay_].frame <= frame) {
        e.input().queue().push_back(replayInputs_[nextReplay_].event);
        ++nextReplay_;
    }
    if (driver_) driver_->beforeStep(e);
}

void Session::showDueReminders() {
    if (options_.replay) return;
    state_->reminders->showDue(state_->systemClock.unixSecondsNow());
}

bool Session::step() {
    if (finished_) return false;
    // While the game runs, a reminder that comes due shows within a minute of play.
    if (engine_->frame() % (std::uint64_t(options_.fps) * 60) == 0 && engine_->frame() > 0)
        showDueReminders();
    if (engine_->frame() >= stopFrame_ || state_->untilSeen) {
        finished_ = true;
        return false;
    }
    feedInputs();
    engine_->step();
    // What this step wrote reaches the files now, so nothing is lost if the process dies.
    if (state_->recordingWriter) state_->recordingWriter->endStep(engine_->frame());
    if (RecordingWriter* game = state_->gameWriter.get(); game && !game->finished()) {
        game->endStep(engine_->frame());
        // The game scene has run its last step once it asked for the next scene.
        if (engine_->sceneLoadPending()) finishGameRecording(engine_->frame());
    }
    state_->trace.flushStep();
    // Headless, every answer of the leaderboard service joins the very next step, however slow
    // the service or fast the machine, so a run against a live service is the same run each
    // time. The window lets answers come when they come.
    if (!interactive_ && !frontEndBackend_) state_->backendInUse->waitForAnswers();
    if (state_->untilSeen || engine_->frame() >= stopFrame_) finished_ = true;
    return !finished_;
}

void Session::inputHandled(void* context, std::uint64_t frame, const InputEvent& e) {
    State& st = *static_cast<Session*>(context)->state_;
    if (st.recordingWriter) st.recordingWriter->input(frame, e);
    if (st.gameWriter) st.gameWriter->input(frame, e);
}

void Session::sceneBuilt(void* context, Engine& engine, std::string_view name) {
    auto* s = static_cast<Session*>(context);
    RecordingWriter* game = s->state_->gameWriter.get();
    if (game && !game->finished()) s->finishGameRecording(engine.frame());
    if (name != scenes::game) return;
    s->takeGameTicket(engine);
    s->startGameRecording(engine);
}

// A game with a ticket of the leaderboard service plays from the ticket's seed: the service
// chose where it starts. Without one (none left, never signed in, the game's own leaderboard)
// the generator goes on as it was, and the game stays on this device.
void Session::takeGameTicket(Engine& engine) {
    State& st = *state_;
    st.gameTicket.clear();
    if (!st.replayTicket.empty()) {
        st.gameTicket = std::exchange(st.replayTicket, {});
    } else if (std::optional<StoredTicket> t = st.backendInUse->takeGameTicket()) {
        st.gameTicket = t->text;
    }
    if (st.gameTicket.empty()) return;
    if (std::optional<GameTicket> t = readTicketFields(st.gameTicket))
        engine.random().reseed(t->seed);
    else
        st.gameTicket.clear();
}

std::string Session::currentGameTicket() {
    return state_->gameTicket;
}

// The state the run is in as the game scene is about to be built: what its replay starts from.
void Session::startGameRecording(Engine& engine) {
    State& st = *state_;
    Recording h;
    h.seed = recording_.seed;
    if (std::optional<GameTicket> t = readTicketFields(st.gameTicket)) {
        h.seed = t->seed;
        h.ticket = st.gameTicket;
    }
    h.screen = engine.screen();
    h.fps = engine.fps();
    h.scene = std::string(scenes::game);
    h.installer = st.device.installer;
    h.language = st.device.language;
    h.online = st.device.internetReachable;
    h.deviceId = recording_.deviceId;
    h.localLeaderboard = recording_.localLeaderboard;
    h.leaderboardService = recording_.leaderboardService;
    h.prefs = st.prefs->snapshot();
    h.startUnixSeconds = st.clock.start;
    for (const WaitingScore& w : st.outboxInUse->waiting())
        h.outbox.push_back({w.id, w.value, w.statistic, w.ticket, w.submission});
    h.startFrame = engine.frame();
    h.random = engine.random().state();
    h.focused = engine.focused();
    h.backendNextId = st.backendInUse->nextRequestId();
    for (const BackendClient::Waiting& w : st.backendInUse->waiting())
        h.backendWaiting.push_back({w.id, backendCallName(w.call)});
    h.values = captureGameStartValues(engine);
    st.gameWriter.reset();
    if (!st.gameRecordingFile.empty()) {
        std::string why;
        st.gameWriter = RecordingWriter::open(st.gameRecordingFile, h, why, true);
        if (!st.gameWriter)
            st.log.error("cannot write the game's recording " + st.gameRecordingFile.string() +
                         " (" + why + "); it is kept in memory only");
    }
    if (!st.gameWriter) st.gameWriter = RecordingWriter::inMemory(h);
}

void Session::finishGameRecording(std::uint64_t frames) {
    State& st = *state_;
    if (!st.gameWriter->finish(frames) && !st.gameRecordingFile.empty())
        st.log.error("cannot write the game's recording " + st.gameRecordingFile.string());
}

std::string Session::currentGameRecording() {
    RecordingWriter* game = state_->gameWriter.get();
    // The step running now belongs to it: a score is made in the step that ends its game.
    return game ? game->textUpTo(engine_->frame() + 1) : std::string();
}

int Session::finish() {
    State& st = *state_;
    if (st.recordingWriter) {
        if (!st.recordingWriter->finish(engine_->frame()))
            st.log.error("cannot write the recording " + st.recordingFile.string());
        st.recordingWriter.reset();
    }
    // A game cut short by the end of the run: its recording ends where the run did.
    if (st.gameWriter && !st.gameWriter->finished()) finishGameRecording(engine_->frame());
    if (options_.dumpScene && engine_->scene()) {
        st.sceneDump.setClock(engine_->frame(), engine_->time());
        writeSceneDump(*engine_->scene(), st.sceneDump);
        st.sceneDump.flush();
    }
    st.trace.flush();
    return 0;
}

}  // namespace qv
