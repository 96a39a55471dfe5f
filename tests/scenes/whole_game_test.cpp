// Whole games, headless, through the same session the command line uses: a first game with the
// tutorial, a later one without it, and a replay of the recording that gives the same trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "gamecore/game_result.hpp"
#include "gamecore/game_time.hpp"
#include "platform/scene.hpp"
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
    auto game = [](std::string line) {
        for (const char* saved : {",\"saved\":true", ",\"saved\":false"})
            if (auto at = line.find(saved); at != std::string::npos)
                line.erase(at, std::string_view(saved).size());
        return line;
    };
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
