// The leaderboard screen through the same session the command line uses, against a service of
// the test's own on a loopback port: every answer joins the step after its request, however
// slow the service, and the recording replays the same trace line for line without it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/session.hpp"
#include "platform/scene.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Strips the newlines and returns an empty list when the file cannot be opened, so a missing trace
// shows up in the caller's count checks.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Matches the raw JSON text, closing quote included, so asking for "backend" does not also pick up
// the "backend_answer" lines.
std::vector<std::string> withEvent(const std::vector<std::string>& lines, std::string_view name) {
    std::vector<std::string> out;
    std::string needle = "\"event\":\"" + std::string(name) + "\"";
    for (auto& l : lines)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

// Serves from a thread of its own while the test thread runs the session. The constructor returns
// only once the server is running, so the first request cannot come too early.
class SlowBoard {
  public:
    SlowBoard() {
        server.Get("/v1/leaderboard", [](const httplib::Request&, httplib::Response& res) {
            // Slower than many steps of the game: the runner waits for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            // Positions count from 0 but names from 1: i = 0 gives position 0, "Racer 1", value
            // 200, and i = 11 gives position 11, "Racer 12", value 189.
            std::string rows;
            for (int i = 0; i < 12; ++i) {
                if (i) rows += ',';
                rows += "{\"position\":";
                rows += std::to_string(i);
                rows += ",\"player_id\":\"p";
                rows += std::to_string(i);
                rows += "\",\"display_name\":\"Racer ";
                rows += std::to_string(i + 1);
                rows += "\",\"value\":";
                rows += std::to_string(200 - i);
                rows += '}';
            }
            res.set_content("{\"entries\":[" + rows + "],\"total\":12}", "application/json");
        });
        // Binding before the thread starts means the port is known here, and letting the system
        // pick a free one avoids clashes with other programs.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SlowBoard() {
        // Stopping makes listen_after_bind return; without it the join would wait forever, and
        // destroying an unjoined thread ends the process.
        server.stop();
        thread.join();
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

int run(const RunOptions& o) {
    auto created = Session::create(o, {}, false);
    // Session::create yields either an exit code or a session; a code is passed on as the result
    // without a single step.
    if (auto* code = std::get_if<int>(&created)) return *code;
    auto& session = *std::get<std::unique_ptr<Session>>(created);
    while (session.step()) {
    }
    return session.finish();
}

TEST(LeaderboardSession, AnswersComeOneStepLaterAndReplayWithoutTheService) {
    // The process id keeps test processes running at once apart; leftovers under a reused id are
    // cleared first.
    fs::path dir = fs::temp_directory_path() / ("qv_lb_session_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    RunOptions o;
    o.headless = true;
    o.scene = "leaderboard";
    o.seconds = 2;
    o.dataDir = dir / "data";
    o.trace = dir / "live.jsonl";
    o.record = dir / "live.qvreplay";
    o.dumpScene = dir / "live-scene.jsonl";
    {
        SlowBoard board;
        o.backendUrl = "http://127.0.0.1:" + std::to_string(board.port);
        ASSERT_EQ(run(o), 0);
    }
    auto live = readLines(dir / "live.jsonl");
    auto asked = withEvent(live, "backend");
    auto answered = withEvent(live, "backend_answer");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(answered.size(), 1u);
    // The comma after the number matters: without it, frame 1 would also match 10 or 17.
    EXPECT_NE(asked[0].find("\"frame\":0,"), std::string::npos) << asked[0];
    EXPECT_NE(answered[0].find("\"frame\":1,"), std::string::npos) << answered[0];
    EXPECT_NE(answered[0].find("\"entries\":12"), std::string::npos);
    std::string dump;
    for (auto& l : readLines(dir / "live-scene.jsonl")) dump += l + "\n";
    EXPECT_NE(dump.find("\"tag\":\"name1\""), std::string::npos);
    EXPECT_NE(dump.find("\"text\":\"Racer 1\""), std::string::npos);

    // The service is gone; the recording holds its answer.
    RunOptions r;
    // No scene, length or backend address is set here, so the match below depends on what the
    // recording supplies.
    r.headless = true;
    r.replay = dir / "live.qvreplay";
    r.trace = dir / "replayed.jsonl";
    ASSERT_EQ(run(r), 0);
    EXPECT_EQ(readLines(dir / "replayed.jsonl"), live);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
