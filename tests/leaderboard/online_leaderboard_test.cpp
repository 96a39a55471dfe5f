// The whole online leaderboard: twelve installs play one autoplay game each against the real
// service (SQLite, loopback), each from a ticket of the service; one of them plays offline with
// a ticket it kept, so its best waits in its outbox; the service re-plays every game before it
// counts; then one install opens the leaderboard screen from the home screen, finds its red row
// on its own page and names itself, and another pages through. An install that never reached
// the service has no ticket: its game stays on the device.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "online_rig.hpp"

namespace qv::online {
namespace {

constexpr int installs = 12;
constexpr const char* red = "#FF0000FF";
constexpr const char* yellow = "#FFFF00FF";
// Taps on a 1920x1080 screen (150 pixels a unit, origin bottom-left): the home screen's
// leaderboard button, then the leaderboard screen's name and page fields.
constexpr const char* openLeaderboard = "10 tap 1312.5 202.5\n";
constexpr const char* tapNameField = "11.5 tap 727.5 240\n";
constexpr const char* tapPageField = "11.5 tap 1567.5 240\n";

TEST(OnlineLeaderboard, TwelveInstallsRankedTheirOwnRedRowTheirNameAndPages) {
    OnlineRig rig("twelve");
    std::map<std::string, std::string> clockOf;  // device id -> the game's clock text
    // The last install was online once, long enough to sign in and keep its tickets.
    rig.run(installs, "", 3);
    for (int n = 1; n <= installs; ++n) {
        std::string clock = rig.playOneGame(n, /*online=*/n != installs);
        ASSERT_FALSE(clock.empty()) << "install " << n;
        clockOf[rig.deviceId(n)] = clock;
    }
    // Eleven are verified and ranked; the offline one waits on its own machine.
    ASSERT_TRUE(rig.waitForBoard(installs - 1));
    EXPECT_EQ(rig.board().size(), std::size_t(installs - 1));
    // Online again, the waiting best goes out at the sign-in of the boot.
    rig.run(installs, "", 3);
    ASSERT_TRUE(rig.waitForBoard(installs));

    // One that never reached the service plays without a ticket: its best is kept at home and
    // never sent, not even once it is online.
    const int never = installs + 1;
    ASSERT_FALSE(rig.playOneGame(never, /*online=*/false).empty());
    std::ifstream log(rig.install(never) / "game.jsonl");
    std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("this game had no ticket of the leaderboard service"), std::string::npos);
    EXPECT_EQ(lines.find(R"("call":"update_statistic")"), std::string::npos);
    rig.run(never, "", 3);
    EXPECT_EQ(rig.board().size(), std::size_t(installs));

    // Every best is there, as its game's clock says, best first.
    std::vector<ServiceRow> rows = rig.board();
    ASSERT_EQ(rows.size(), std::size_t(installs));
    for (int n = 1; n <= installs; ++n) {
        std::string player = rig.playerOf(n);
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const ServiceRow& r) { return r.playerId == player; });
        ASSERT_NE(row, rows.end()) << "install " << n;
        EXPECT_EQ(std::to_string(row->value), clockOf[rig.deviceId(n)]) << "install " << n;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].value, rows[i].value);

    // Install 1 opens the screen from home and types its name.
    const std::string me = rig.playerOf(1);
    const int index = int(std::find_if(rows.begin(), rows.end(),
                                       [&](const ServiceRow& r) { return r.playerId == me; }) -
                          rows.begin());
    const int page = index / 5 + 1;
    fs::path dump = rig.dir() / "screen.jsonl";
    rig.run(1, std::string(openLeaderboard) + tapNameField + "12 text Ann\n12.5 key Return\n", 14,
            dump);
    auto shown = readDump(dump);
    for (int row = 1; row <= 5; ++row) {
        std::string n = std::to_string(row);
        int i = (page - 1) * 5 + row - 1;
        if (i >= installs) {
            EXPECT_EQ(shown["rank" + n].text, "") << row;
            continue;
        }
        const ServiceRow& r = rows[std::size_t(i)];
        EXPECT_EQ(shown["rank" + n].text, std::to_string(r.position + 1)) << row;
        EXPECT_EQ(shown["score" + n].text, std::to_string(r.value)) << row;
        const char* color = i == index ? red : yellow;
        EXPECT_EQ(shown["rank" + n].color, color) << row;
        EXPECT_EQ(shown["name" + n].color, color) << row;
        EXPECT_EQ(shown["score" + n].color, color) << row;
        if (i == index) {
            EXPECT_EQ(shown["name" + n].text, "Ann");
        }
    }
    EXPECT_TRUE(shown["percentile"].enabled);
    EXPECT_TRUE(shown["100!"].enabled);
    // The service has the name too.
    bool named = false;
    for (int attempt = 0; attempt < 50 && !named; ++attempt)
        for (const ServiceRow& r : rig.board()) named |= r.playerId == me && r.displayName == "Ann";
    EXPECT_TRUE(named);

    // Install 2 goes to page 3: ranks 11 and 12, then empty rows.
    fs::path pages = rig.dir() / "page3.jsonl";
    rig.run(2, std::string(openLeaderboard) + tapPageField + "12 text 3\n12.5 key Return\n", 13.5,
            pages);
    auto third = readDump(pages);
    EXPECT_EQ(third["rank1"].text, "11");
    EXPECT_EQ(third["rank2"].text, "12");
    EXPECT_EQ(third["rank3"].text, "");
    EXPECT_EQ(third["score3"].text, "");
}

}  // namespace
}  // namespace qv::online
