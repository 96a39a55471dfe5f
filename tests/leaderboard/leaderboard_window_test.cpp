// The leaderboard screen in a real window under Xvfb, against the real service holding twelve
// verified bests, at 16:9 and 4:3. The device's player is named with 25 wide letters and a
// player on the same page with a long Arabic name: in the picture no row's text crosses into
// the next column or past the panel. The pictures are kept under the build folder for a person
// to look at.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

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

// A screenshot's pixels, and where the rows' yellow and red text is: red strong, blue weak,
// unlike the white stars, the blue-grey captions and the dark panel.
class Picture {
  public:
    static std::optional<Picture> read(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return std::nullopt;
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        if (!rgb) return std::nullopt;
        Picture p;
        p.w = rgb->w;
        p.h = rgb->h;
        p.rgb.resize(std::size_t(p.w) * std::size_t(p.h) * 3);
        for (int y = 0; y < p.h; ++y)
            std::memcpy(&p.rgb[std::size_t(y) * std::size_t(p.w) * 3],
                        static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch,
                        std::size_t(p.w) * 3);
        SDL_FreeSurface(rgb);
        return p;
    }
    bool rowInk(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
        return p[0] >= 140 && p[2] <= 110 && p[0] - p[2] >= 80;
    }
    // Whether any row text lies in columns [x0, x1) of rows [y0, y1).
    bool inkIn(int x0, int x1, int y0, int y1) const {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (rowInk(x, y)) return true;
        return false;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
};

struct WindowSize {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// Checks every filled row of the picture against its columns as the dump gives them: the
// rank, name and score each within their own, a clear gap between them, nothing past the
// panel.
void expectRowsInTheirColumns(const Picture& picture, const std::vector<json>& objects,
                              int rowsOnPage) {
    const float ppu = float(picture.h) / 7.2f;
    auto px = [&](float x) { return int(std::lround(float(picture.w) / 2 + x * ppu)); };
    const json* panel = objectWhere(objects, "name", "RowsPanel");
    ASSERT_NE(panel, nullptr);
    const float panelX = panel->at("x"), panelHalf = float(panel->at("bounds_w")) / 2;
    const int panelLeft = px(panelX - panelHalf), panelRight = px(panelX + panelHalf);
    // Anti-aliased edges may reach a pixel or two past a box.
    constexpr int slack = 2;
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
        const float rankX = rank->at("x"), nameX = name->at("x"), scoreX = score->at("x");
        const int rankRight = px(rankX + float(rank->at("max_width")) / 2);
        const int nameLeft = px(nameX), nameRight = px(nameX + float(name->at("max_width")));
        const int scoreLeft = px(scoreX - float(score->at("max_width"))), scoreRight = px(scoreX);
        const float rowY = name->at("y");
        const int y0 = int(float(picture.h) / 2 - (rowY + 0.26f) * ppu);
        const int y1 = int(float(picture.h) / 2 - (rowY - 0.26f) * ppu);
        EXPECT_LT(rankRight, nameLeft);
        EXPECT_LT(nameRight, scoreLeft);
        EXPECT_TRUE(picture.inkIn(nameLeft, nameRight, y0, y1)) << "the name is not drawn";
        EXPECT_FALSE(picture.inkIn(rankRight + slack, nameLeft - slack, y0, y1))
            << "a rank or name crosses between their columns";
        EXPECT_FALSE(picture.inkIn(nameRight + slack, scoreLeft - slack, y0, y1))
            << "the name runs into the score column";
        EXPECT_FALSE(picture.inkIn(scoreRight + slack, picture.w, y0, y1))
            << "the score runs past its column";
        EXPECT_FALSE(picture.inkIn(0, panelLeft, y0, y1)) << "text left of the panel";
        EXPECT_FALSE(picture.inkIn(panelRight, picture.w, y0, y1)) << "text right of the panel";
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
        test::ChildProcess window(
            {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 " + size.name() + "x24", QV_GAME_BINARY,
             "--screen", size.name(), "--data-dir", rig.install(1).string(), "--online",
             "--backend", rig.url(), "--mute", "--script", script.string(), "--seconds", "15",
             "--screenshots", pictures.string(),
             // Well after the first display (1 s) and the answer.
             "--screenshot-after", "3.5", "--trace", trace.string(), "--dump-scene", dump.string()},
            rig.dir() / "window.log");
        ASSERT_EQ(window.wait(), 0) << test::readFile(rig.dir() / "window.log");

        fs::path picture = shots / ("leaderboard-" + size.name() + ".png");
        ASSERT_TRUE(fs::exists(pictures / "leaderboard.png"))
            << test::readFile(rig.dir() / "window.log");
        fs::copy_file(pictures / "leaderboard.png", picture);
        // The twelve rows came, and before the picture was taken.
        double answered = -1, taken = -1;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            json e = json::parse(line, nullptr, false);
            if (!e.is_object()) continue;
            if (e.value("event", "") == "backend_answer" &&
                e.value("call", "") == "get_leaderboard" && e.value("entries", 0) == 12)
                answered = e.value("t", -1.0);
            if (e.value("event", "") == "log" &&
                e.value("text", "").find("leaderboard.png") != std::string::npos)
                taken = e.value("t", -1.0);
        }
        ASSERT_GE(answered, 0) << "no answer with twelve rows";
        ASSERT_LT(answered, taken) << "the rows came after the picture (a very slow machine?)";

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

        std::optional<Picture> shown = Picture::read(picture);
        ASSERT_TRUE(shown) << IMG_GetError();
        EXPECT_EQ(shown->w, size.w);
        const int page = int(device) / 5;
        expectRowsInTheirColumns(*shown, objects, std::min(5, int(board.size()) - page * 5));
    }
}

}  // namespace
}  // namespace qv::online
