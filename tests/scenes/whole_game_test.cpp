// Whole games, headless, through the same session the command line uses: a first game with the
// tutorial, a later one without it, and a replay of the recording that gives the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "gamecore/game_result.hpp"
#include "gamecore/game_time.hpp"
#include "platform/scene.hpp"
#include "ranking/verify_recording.hpp"
#include "support/trace_reader.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::size_t countEvent(const std::vector<std::string>& lines, std::string_view name) {
    return testing::eventLines(lines, name).size();
}

const std::string* firstEvent(const std::vector<std::string>& lines, std::string_view name) {
    std::string needle = "\"event\":\"" + std::string(name) + "\"";
    for (auto& l : lines)
        if (l.find(needle) != std::string::npos) return &l;
    return nullptr;
}

struct GameRun {
    std::vector<std::string> trace;
    std::vector<GameResult> results;
    int status = -1;
};

// A trace line without its `saved` field: a replay keeps its preferences in memory, so whether
// a new best reached a disk is the one thing a replay tells otherwise.
std::string withoutSaved(std::string line) {
    for (const char* saved : {",\"saved\":true", ",\"saved\":false"})
        if (auto at = line.find(saved); at != std::string::npos)
            line.erase(at, std::string_view(saved).size());
    return line;
}

// One process's worth of game: a new engine, the given flags; it ends when the session does
// or when `done` says so.
GameRun play(RunOptions o, bool (*done)(Session&) = nullptr) {
    auto created = Session::create(o, {}, false);
    if (auto* code = std::get_if<int>(&created)) return {{}, {}, *code};
    auto& session = *std::get<std::unique_ptr<Session>>(created);
    while (session.step()) {
        if (done && done(session)) break;
    }
    GameRun r;
    r.status = session.finish();
    r.trace = testing::readLines(*o.trace);
    r.results = session.gameResults();
    return r;
}

class WholeGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qv_whole_game_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    RunOptions options(const std::string& name) {
        RunOptions o;
        o.headless = true;
        o.scene = "game";
        o.seed = 11;
        o.autoplay = true;
        o.dataDir = dir / "data";
        o.until = "game_over";
        o.trace = dir / (name + ".jsonl");
        o.record = dir / (name + ".qvreplay");
        return o;
    }
    fs::path dir;
};

TEST_F(WholeGame, FirstGameThenALaterOneThenTheSameGameAgainFromItsRecording) {
    // The first game on this install: the tutorial tap starts it.
    RunOptions first = options("first");
    first.until.clear();
    first.seconds = 600;
    // The run ends once the home screen is there: game over, 0.8 s, then "home".
    GameRun a = play(first, [](Session& s) { return s.engine().scene()->name() == "home"; });
    ASSERT_EQ(a.status, 0);
    ASSERT_NE(firstEvent(a.trace, "tutorial_tap"), nullptr);
    EXPECT_GT(countEvent(a.trace, "spawn"), 10u);
    EXPECT_GT(countEvent(a.trace, "hit"), 5u);
    ASSERT_EQ(countEvent(a.trace, "game_over"), 1u);
    const std::string& over = *firstEvent(a.trace, "game_over");
    EXPECT_NE(over.find("\"best_before\":\"0\""), std::string::npos);
    EXPECT_NE(over.find("\"stored\":true"), std::string::npos);
    // 0.8 s after the contact the game is counted and "home" is asked for and loads.
    const std::string* lastLoad = nullptr;
    for (auto& l : a.trace)
        if (l.find("\"event\":\"scene_loaded\"") != std::string::npos) lastLoad = &l;
    ASSERT_NE(lastLoad, nullptr);
    EXPECT_NE(lastLoad->find("\"name\":\"home\""), std::string::npos) << *lastLoad;
    const std::string* plays = nullptr;
    for (auto& l : a.trace)
        if (l.find("\"key\":\"plays\"") != std::string::npos) plays = &l;
    ASSERT_NE(plays, nullptr);
    EXPECT_EQ(testing::number(*plays, "value"), 1.0) << *plays;
    using testing::frameOf;
    EXPECT_EQ(frameOf(*plays) - frameOf(over), 48);  // 0.8 s at 60 steps a second
    // The game's typed result says what its trace line says: the score is the clock's text
    // read as a number, and the clock is the game time rounded.
    ASSERT_EQ(a.results.size(), 1u);
    const GameResult& result = a.results[0];
    EXPECT_EQ(result.clock, testing::text(over, "clock"));
    EXPECT_EQ(result.seconds, parseScore(result.clock));
    EXPECT_EQ(result.clock, formatClock(result.gameTime));
    EXPECT_EQ(result.bestBefore, "0");
    EXPECT_TRUE(result.newBest);
    EXPECT_EQ(std::int64_t(result.frame), frameOf(over));
    EXPECT_EQ(result.touchedBy, testing::text(over, "tag"));
    const int whole = int(result.gameTime);
    EXPECT_EQ(result.medals, int(whole >= 60) + int(whole >= 120) + int(whole >= 180));

    // A later game: no tutorial, the clock runs from the first frame.
    RunOptions later = options("later");
    GameRun b = play(later);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(countEvent(b.trace, "tutorial_tap"), 0u);
    EXPECT_EQ(countEvent(b.trace, "game_over"), 1u);
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(b.results[0].bestBefore, result.clock);
    EXPECT_EQ(b.results[0].newBest, b.results[0].seconds > result.seconds);
    const std::string* firstSpawn = firstEvent(b.trace, "spawn");
    ASSERT_NE(firstSpawn, nullptr);
    EXPECT_EQ(frameOf(*firstSpawn), 0);  // the spawner's first step comes at once

    // The first game again from its recording: the same trace line for line, but for whether
    // the new best reached a disk (the replay keeps its preferences in memory).
    auto game = [](std::string line) { return withoutSaved(std::move(line)); };
    EXPECT_NE(over.find("\"saved\":true"), std::string::npos) << over;
    RunOptions replay;
    replay.headless = true;
    replay.replay = *first.record;
    replay.trace = dir / "replayed.jsonl";
    GameRun c = play(replay, [](Session& s) { return s.engine().scene()->name() == "home"; });
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.trace.size(), a.trace.size());
    for (std::size_t i = 0; i < a.trace.size(); ++i)
        ASSERT_EQ(game(c.trace[i]), game(a.trace[i])) << i;
    EXPECT_NE(firstEvent(c.trace, "game_over")->find("\"saved\":false"), std::string::npos);
}

// The lines of a trace in steps [first, end).
std::vector<std::string> stepsOf(const std::vector<std::string>& lines, std::uint64_t first,
                                 std::uint64_t end) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        auto f = std::uint64_t(testing::frameOf(l));
        if (f >= first && f < end) out.push_back(l);
    }
    return out;
}

TEST_F(WholeGame, EachGameOfASessionReplaysFromItsOwnRecording) {
    for (std::uint64_t seed : {2u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(dir / "data");
        RunOptions o = options("session");
        o.seed = seed;
        o.scene.clear();  // from the boot scene, as a player's session
        o.until.clear();
        o.seconds = 7200;
        auto created = Session::create(o, {}, false);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Session>>(created));
        Session& session = *std::get<std::unique_ptr<Session>>(created);
        // After each game, its recording as the data folder keeps it.
        std::vector<fs::path> games;
        bool inGame = false;
        while (games.size() < 3 && session.step()) {
            bool now = session.engine().scene()->name() == "game";
            if (inGame && !now) {
                games.push_back(dir / ("game" + std::to_string(games.size()) + ".qvreplay"));
                fs::copy_file(dir / "data" / "replays" / "last-game.qvreplay", games.back(),
                              fs::copy_options::overwrite_existing);
            }
            inGame = now;
        }
        session.finish();
        ASSERT_EQ(games.size(), 3u);
        std::vector<std::string> run = testing::readLines(*o.trace);
        std::uintmax_t sessionBytes = fs::file_size(*o.record);

        for (std::size_t g = 0; g < games.size(); ++g) {
            SCOPED_TRACE("game " + std::to_string(g));
            auto read = readRecording(games[g]);
            ASSERT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
            const Recording& rec = std::get<Recording>(read);
            EXPECT_EQ(rec.scene, "game");
            EXPECT_GT(rec.startFrame, 0u);
            ASSERT_TRUE(rec.random.has_value());
            // The first game of the install is the tutorial's; the later ones count the first.
            auto plays = std::find_if(rec.prefs.begin(), rec.prefs.end(),
                                      [](const PrefEntry& p) { return p.key == "plays"; });
            EXPECT_EQ(plays == rec.prefs.end() ? 0 : plays->intValue, int(g));
            EXPECT_LT(fs::file_size(games[g]), sessionBytes / 2);

            RunOptions replay;
            replay.headless = true;
            replay.replay = games[g];
            replay.trace = dir / "replayed.jsonl";
            GameRun again = play(replay);
            ASSERT_EQ(again.status, 0);
            // From the step the game scene was built to its last: the very lines of the session.
            std::vector<std::string> original = stepsOf(run, rec.startFrame, rec.frames);
            ASSERT_GT(original.size(), 100u);
            ASSERT_NE(original[0].find(R"("event":"scene_loaded","name":"game")"),
                      std::string::npos);
            EXPECT_EQ(countEvent(original, "game_over"), 1u);
            ASSERT_EQ(again.trace.size(), original.size());
            for (std::size_t i = 0; i < original.size(); ++i)
                ASSERT_EQ(withoutSaved(again.trace[i]), withoutSaved(original[i])) << i;
            // The service's verifier plays the one game too, to its clock.
            ranking::ReplayOutcome verified = ranking::replayRecording(rec, {});
            EXPECT_EQ(verified.gamesEnded, 1);
            ASSERT_TRUE(verified.lastGame);
            EXPECT_EQ(verified.lastGame->clock,
                      testing::text(testing::eventLines(original, "game_over")[0], "clock"));
        }
    }
}

TEST_F(WholeGame, AVersionOneRecordingReplaysTheGameItRecorded) {
    // Recorded by the game before recordings had a version 2: the autopilot's first game of a
    // fresh install from the game scene, seed 1.
    const fs::path fixture = fs::path(QV_TEST_FIXTURE_DIR) / "version1_game.qvreplay";
    RunOptions replay;
    replay.headless = true;
    replay.replay = fixture;
    replay.trace = dir / "version1.jsonl";
    GameRun r = play(replay);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(countEvent(r.trace, "spawn"), 741u);
    EXPECT_EQ(countEvent(r.trace, "hit"), 740u);
    EXPECT_EQ(countEvent(r.trace, "tap"), 753u);
    std::vector<std::string> overs = testing::eventLines(r.trace, "game_over");
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_EQ(testing::frameOf(overs[0]), 19485);
    EXPECT_EQ(testing::text(overs[0], "clock"), "324");
    EXPECT_EQ(testing::text(overs[0], "tag"), "circle");
    EXPECT_EQ(testing::number(overs[0], "x"), 0.04083333);
    EXPECT_EQ(testing::number(overs[0], "y"), -0.25666636);
    // The service's verifier plays it to the same clock.
    auto read = readRecording(fixture);
    ASSERT_TRUE(std::holds_alternative<Recording>(read));
    ranking::ReplayOutcome o = ranking::replayRecording(std::get<Recording>(read), {});
    EXPECT_EQ(o.gamesEnded, 1);
    ASSERT_TRUE(o.lastGame);
    EXPECT_EQ(o.lastGame->clock, "324");
}

TEST_F(WholeGame, SameSeedScreenAndScriptGiveTheSameTrace) {
    std::ofstream(dir / "taps.txt") << "1 tap 960 277\n2.5 tap 1500 800\n3 tap 300 200\n";
    RunOptions o = options("one");
    o.autoplay = false;
    o.until.clear();
    o.seconds = 30;
    o.dataDir.reset();
    o.script = dir / "taps.txt";
    o.startUnixSeconds = 1798761600;  // the reminders' fire times follow the start clock
    GameRun one = play(o);
    o.trace = dir / "two.jsonl";
    GameRun two = play(o);
    ASSERT_GT(one.trace.size(), 20u);
    EXPECT_EQ(one.trace, two.trace);
    o.seed = 12;
    o.trace = dir / "three.jsonl";
    EXPECT_NE(play(o).trace, one.trace);
}

TEST_F(WholeGame, BadFlagsAndScriptLinesStopWithStatusTwo) {
    std::ofstream(dir / "bad.txt") << "1 tap 10 10\n2 tapp 3 4\n";
    RunOptions o = options("bad");
    o.script = dir / "bad.txt";
    EXPECT_EQ(play(o).status, 2);
    RunOptions s = options("scene");
    s.scene = "nowhere";
    EXPECT_EQ(play(s).status, 2);
}

}  // namespace
}  // namespace qv
