// The leaderboard screen in a real window under Xvfb, against the real service holding twelve
// verified bests, at 16:9 and 4:3. The device's player is named with 25 wide letters and a
// player on the same page with a long Arabic name: as the window drew them, no row's text
// crosses into the next column or past the panel. The pictures are kept under the build folder
// for a person to look at.
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "online_rig.hpp"

namespace qv::online {
namespace {

using json = nlohmann::json;

// The objects of a --dump-scene file, one JSON object each.
std::vector<json> readObjects(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "object") out.push_back(std::move(j));
    }
    return out;
}

const json* objectWhere(const std::vector<json>& objects, const char* key, const std::string& is) {
    for (const json& o : objects)
        if (o.value(key, "") == is) return &o;
    return nullptr;
}

struct WindowSize {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// Checks every filled row against its columns as the dump gives them: the box each label's
// glyphs were last drawn in lies within its own column (the rank's centred on it, the name's
// from its start, the score's up to its end), the columns do not meet, and nothing lies past
// the panel's edges.
void expectRowsInTheirColumns(const std::vector<json>& objects, int rowsOnPage) {
    const json* panel = objectWhere(objects, "name", "RowsPanel");
    ASSERT_NE(panel, nullptr);
    const float panelX = panel->at("x"), panelHalf = float(panel->at("bounds_w")) / 2;
    const float panelLeft = panelX - panelHalf, panelRight = panelX + panelHalf;
    // Anti-aliased edges may reach a pixel past a box (a hundredth of a unit at 720 pixels).
    constexpr float slack = 0.015f;
    struct Column {
        float left, right;
    };
    auto drawn = [](const json& label) {
        return Column{label.at("drawn_left"), label.at("drawn_right")};
    };
    int filled = 0;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        const json* rank = objectWhere(objects, "tag", "rank" + n);
        const json* name = objectWhere(objects, "tag", "name" + n);
        const json* score = objectWhere(objects, "tag", "score" + n);
        ASSERT_TRUE(rank && name && score);
        if (name->value("text", "").empty()) continue;
        ++filled;
        SCOPED_TRACE("row " + n + ": " + name->value("text", ""));
        ASSERT_EQ(name->value("overflow", ""), "ellipsis");
        ASSERT_TRUE(rank->contains("drawn_left") && name->contains("drawn_left") &&
                    score->contains("drawn_left"))
            << "a label of the row was not drawn";
        const float rankX = rank->at("x"), nameX = name->at("x"), scoreX = score->at("x");
        const float rankHalf = float(rank->at("max_width")) / 2;
        const Column rankColumn{rankX - rankHalf, rankX + rankHalf};
        const Column nameColumn{nameX, nameX + float(name->at("max_width"))};
        const Column scoreColumn{scoreX - float(score->at("max_width")), scoreX};
        EXPECT_LT(rankColumn.right, nameColumn.left);
        EXPECT_LT(nameColumn.right, scoreColumn.left);
        EXPECT_GE(rankColumn.left, panelLeft);
        EXPECT_LE(scoreColumn.right, panelRight);
        for (auto [label, column] : {std::pair{rank, rankColumn}, std::pair{name, nameColumn},
                                     std::pair{score, scoreColumn}}) {
            const Column box = drawn(*label);
            EXPECT_GE(box.left, column.left - slack) << label->value("tag", "") << " crosses left";
            EXPECT_LE(box.right, column.right + slack)
                << label->value("tag", "") << " crosses right";
        }
    }
    EXPECT_EQ(filled, rowsOnPage);
}

TEST(LeaderboardWindow, LongNamesStayInTheirColumnsOnWideAndSquareScreens) {
    OnlineRig rig("window");
    for (int n = 1; n <= 12; ++n) ASSERT_FALSE(rig.playOneGame(n, true).empty());
    ASSERT_TRUE(rig.waitForBoard(12));
    const char* names[] = {"Ann",  "Bo",   "Chidi", "Dana", "Émile", "Fatima",
                           "Goro", "Hana", "Ivo",   "Jun",  "Kofi",  "Lea"};
    for (int n = 1; n <= 12; ++n) ASSERT_TRUE(rig.name(n, names[n - 1]));
    // The device (install 1) with the widest name a player can choose, and another player of
    // its page with a long one in Arabic (25 letters and spaces, drawn right to left).
    const std::string wide(25, 'W');
    const std::string arabic =
        "\u0635\u0644\u0627\u062D \u0627\u0644\u062F\u064A\u0646 \u0634\u0645\u0633 "
        "\u0627\u0644\u0636\u062D\u0649 \u0635\u0628\u062D\u064A";
    ASSERT_TRUE(rig.name(1, wide));
    std::vector<ServiceRow> board = rig.board();
    std::vector<std::string> players;
    for (int n = 1; n <= 12; ++n) players.push_back(rig.playerOf(n));
    std::size_t device = 0;
    while (device < board.size() && board[device].playerId != players[0]) ++device;
    ASSERT_LT(device, board.size());
    const std::size_t other = device % 5 == 0 ? device + 1 : device - 1;  // on the same page
    for (int n = 2; n <= 12; ++n)
        if (players[std::size_t(n - 1)] == board[other].playerId) {
            ASSERT_TRUE(rig.name(n, arabic));
        }

    fs::path shots = QV_PICTURE_DIR;
    fs::remove_all(shots);
    fs::create_directories(shots);
    for (WindowSize size : {WindowSize{1280, 720}, WindowSize{1024, 768}}) {
        SCOPED_TRACE(size.name());
        // The home screen's leaderboard button is at (2.35, -2.25) in the world, 7.2 units
        // being the screen's height; script taps count pixels from the bottom left.
        const float ppu = float(size.h) / 7.2f;
        fs::path script = rig.dir() / ("window-" + size.name() + ".txt");
        std::ofstream(script) << "10 tap " << std::lround(float(size.w) / 2 + 2.35f * ppu) << ' '
                              << std::lround(float(size.h) / 2 - 2.25f * ppu) << '\n';
        fs::path trace = rig.dir() / ("window-" + size.name() + ".jsonl");
        fs::path dump = rig.dir() / ("scene-" + size.name() + ".jsonl");
        fs::path pictures = rig.dir() / ("shots-" + size.name());
        // The picture well after the first display (1 s) and the board's answer.
        test::ChildProcess window({"/usr/bin/xvfb-run",
                                   "-a",
                                   "-s",
                                   "-screen 0 " + size.name() + "x24",
                                   QV_GAME_BINARY,
                                   "--screen",
                                   size.name(),
                                   "--data-dir",
                                   rig.install(1).string(),
                                   "--online",
                                   "--backend",
                                   rig.url(),
                                   "--mute",
                                   "--script",
                                   script.string(),
                                   "--seconds",
                                   "15",
                                   "--screenshots",
                                   pictures.string(),
                                   "--screenshot-after",
                                   "3.5",
                                   "--trace",
                                   trace.string(),
                                   "--dump-scene",
                                   dump.string()},
                                  rig.dir() / "window.log");
        ASSERT_EQ(window.wait(), 0) << test::readFile(rig.dir() / "window.log");

        fs::path picture = shots / ("leaderboard-" + size.name() + ".png");
        ASSERT_TRUE(fs::exists(pictures / "leaderboard.png"))
            << test::readFile(rig.dir() / "window.log");
        fs::copy_file(pictures / "leaderboard.png", picture);
        // The twelve rows came.
        bool twelve = false;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            json e = json::parse(line, nullptr, false);
            twelve |= e.is_object() && e.value("event", "") == "backend_answer" &&
                      e.value("call", "") == "get_leaderboard" && e.value("entries", 0) == 12;
        }
        EXPECT_TRUE(twelve);

        std::vector<json> objects = readObjects(dump);
        // The labels keep the whole names; only their drawing is cut.
        bool wideShown = false, arabicShown = false;
        for (int i = 1; i <= 5; ++i) {
            const json* name = objectWhere(objects, "tag", "name" + std::to_string(i));
            ASSERT_NE(name, nullptr);
            wideShown |= name->value("text", "") == wide && name->value("color", "") == "#FF0000FF";
            arabicShown |= name->value("text", "") == arabic;
        }
        EXPECT_TRUE(wideShown);
        EXPECT_TRUE(arabicShown);
        const json* field = objectWhere(objects, "tag", "nameEntry");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->value("input_text", ""), wide);

        const int page = int(device) / 5;
        expectRowsInTheirColumns(objects, std::min(5, int(board.size()) - page * 5));
    }
}

}  // namespace
}  // namespace qv::online
