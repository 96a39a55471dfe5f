// The leaderboard screen: rows and pages of boards of several sizes, the device's red row,
// what an empty or late board shows, and the elements only a device with a row sees.
#include "leaderboard_test_support.hpp"

namespace qv::testing {
namespace {

using Screen = LeaderBoardControllerNonGooglePlay;

// The one request covers all the pages: positions count from 0, so it asks for ranks 1 to 100. The
// text field carries the statistic's name here, where a sign-in carries the install's secret.
TEST_F(LeaderboardTest, AsksForTheTopHundredOfHighScoreOnceWhenItOpens) {
    f.board->fill(3);
    open();
    ASSERT_EQ(f.board->requests.size(), 1u);
    const BackendRequest& r = f.board->requests[0];
    EXPECT_EQ(r.call, BackendRequest::Call::GetLeaderboard);
    EXPECT_EQ(r.text, "High Score");
    EXPECT_EQ(r.startPosition, 0);
    EXPECT_EQ(r.maxResults, 100);
}

// What a board of a given size must show. The page count is the rows divided by 5, rounded up: 12
// rows make 3 pages. An empty string among the ranks stands for a row with nothing in it.
struct BoardCase {
    int rows;
    int pages;
    int lastPage;
    std::vector<std::string> lastPageRanks;  // rows 1 to 5 of the last page
};

class BoardSizes : public LeaderboardTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardSizes, PagesHoldFiveRowsAndThePartialLastPageEndsInEmptyRows) {
    const BoardCase& c = GetParam();
    f.board->fill(c.rows);
    Screen& s = open();
    EXPECT_EQ(int(s.leaderboardTestList.size()), c.rows);
    EXPECT_EQ(s.getTotalNumberOfPages(), c.pages);
    // Nobody is the device: page 1, all yellow.
    EXPECT_EQ(s.currentPageNumber, 1);
    EXPECT_EQ(row(1).rank, "1");
    EXPECT_EQ(row(1).name, "Player 1");
    // The filled board gives its first player a score equal to the number of players, 12 on a
    // board of 12.
    EXPECT_EQ(row(1).score, std::to_string(c.rows));
    EXPECT_TRUE(sameColor(row(1).color, Screen::yellow));
    // Jumps straight to the last page. With 12 rows, page 3 starts at index 10, so its rows show
    // ranks 11 and 12 and then three empty ones, which must not keep text from page 1.
    s.fetchLeaderboardDisplayPageNumber(c.lastPage);
    for (int i = 1; i <= 5; ++i) {
        // Screen rows are numbered from 1 and the expected ranks from 0, hence the i - 1.
        EXPECT_EQ(row(i).rank, c.lastPageRanks[std::size_t(i - 1)]) << "row " << i;
        if (c.lastPageRanks[std::size_t(i - 1)].empty()) {
            EXPECT_EQ(row(i).name, "");
            EXPECT_EQ(row(i).score, "");
        }
    }
    EXPECT_FALSE(label("emptyLeaderboard").enabled());
}

// A full top hundred, a partial last page, and exactly 5 rows, which must not bring an empty
// second page.
INSTANTIATE_TEST_SUITE_P(Boards, BoardSizes,
                         ::testing::Values(BoardCase{100, 20, 20, {"96", "97", "98", "99", "100"}},
                                           BoardCase{12, 3, 3, {"11", "12", "", "", ""}},
                                           BoardCase{5, 1, 1, {"1", "2", "3", "4", "5"}}));

// Rank, page and row all count from 1. The page is (rank - 1) / 5 + 1 and the row (rank - 1) % 5 +
// 1: rank 7 gives page 2, row 2, and rank 10 gives page 2, row 5, the last before the page turns.
struct DeviceRowCase {
    int rank;
    int page;
    int redRow;
};

class DeviceRows : public LeaderboardTest, public ::testing::WithParamInterface<DeviceRowCase> {};

TEST_P(DeviceRows, TheDevicesRowIsRedOnItsOwnPageAndEveryOtherRowYellow) {
    const DeviceRowCase& c = GetParam();
    f.board->fill(20);
    // Signed in before the screen opens, so the device's id is known when the rows arrive and the
    // screen can open on the device's page.
    signedInAs("player" + std::to_string(c.rank));
    Screen& s = open();
    EXPECT_EQ(s.usersIndex, c.rank - 1);
    EXPECT_EQ(s.usersPage, c.page);
    EXPECT_EQ(s.currentPageNumber, c.page);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(sameColor(row(i).color, i == c.redRow ? Screen::red : Screen::yellow))
            << "row " << i;
        EXPECT_TRUE(sameColor(label("name" + std::to_string(i)).color,
                              i == c.redRow ? Screen::red : Screen::yellow));
    }
    EXPECT_EQ(row(c.redRow).rank, std::to_string(c.rank));
    // 20 players at 5 a page make 4 pages. The red must go when the page changes, since the same
    // five rows are used again for other players.
    for (int page = 1; page <= 4; ++page) {
        if (page == c.page) continue;
        s.fetchLeaderboardDisplayPageNumber(page);
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(sameColor(row(i).color, Screen::yellow)) << "page " << page;
    }
    // The elements a device with a row sees.
    EXPECT_TRUE(label("percentile").enabled());
    EXPECT_TRUE(label("100!").enabled());
    EXPECT_TRUE(label("placeholderName").enabled());
    EXPECT_TRUE(tagged("nameEntry").image()->enabled());
    EXPECT_TRUE(tagged("nameEntry").inputField()->enabled());
    // The lookup by engine must lead to this very screen, not to a second one.
    EXPECT_EQ(Screen::instance(*f.engine).get(), &s);
}

INSTANTIATE_TEST_SUITE_P(Ranks, DeviceRows,
                         ::testing::Values(DeviceRowCase{7, 2, 2}, DeviceRowCase{10, 2, 5},
                                           DeviceRowCase{1, 1, 1}));

struct PercentCase {
    int players, rank;
    bool serviceCounts;   // the page says how many players there are and where the device is
    std::string percent;  // "" when the label stays hidden
    bool inTopHundred;    // the device's row came with the top 100
};

class Percentiles : public LeaderboardTest, public ::testing::WithParamInterface<PercentCase> {};

// The percent is 100 * rank / players, rounded up, so rank 101 of 1000 is 10.1 % and shows as 11.
// The place and the total come from the service when it counts; the note and the name field depend
// on the device's row being among those received.
TEST_P(Percentiles, TheTopPercentIsOverEveryPlayerOnTheBoardRoundedUp) {
    const PercentCase& c = GetParam();
    f.board->fill(c.players);
    f.board->withTotals = c.serviceCounts;
    signedInAs("player" + std::to_string(c.rank));
    Screen& s = open();
    // An empty expected text means a hidden label, so the text is compared only where one is
    // shown.
    EXPECT_EQ(label("percentile").enabled(), !c.percent.empty());
    if (!c.percent.empty()) {
        EXPECT_EQ(label("percentile").text, c.percent);
    }
    // The top-100 note and the name field come with the device's row only.
    EXPECT_EQ(label("100!").enabled(), c.inTopHundred);
    EXPECT_EQ(tagged("nameEntry").inputField()->enabled(), c.inTopHundred);
    EXPECT_EQ(s.usersIndex >= 0, c.inTopHundred);
}

// Without the service's count, 57 is taken over the 100 rows received and gives 57 % instead of 6
// %. Rank 101 then has neither a row nor a place, so no percent can be worked out.
INSTANTIATE_TEST_SUITE_P(Boards, Percentiles,
                         ::testing::Values(
                             // Rank 1 of 12 is 8.3 %: in the top 9 %.
                             PercentCase{12, 1, true, "Top 9%", true},
                             PercentCase{1000, 57, true, "Top 6%", true},
                             PercentCase{1000, 100, true, "Top 10%", true},
                             // Beyond the rows received, the device's place comes with the page.
                             PercentCase{1000, 101, true, "Top 11%", false},
                             PercentCase{1000, 1000, true, "Top 100%", false},
                             // Alone on the board: no percent at all, the note stays.
                             PercentCase{1, 1, true, "", true}, PercentCase{1, 1, false, "", true},
                             // A service that does not count leaves the rows received to count.
                             PercentCase{1000, 57, false, "Top 57%", true},
                             PercentCase{1000, 101, false, "", false}));

// The board holds its answer until release, so the screen first shows itself without a percent.
// Place 120 of 150 is 80 %, yet it lies outside the hundred rows, so the note about them stays
// hidden.
TEST_F(LeaderboardTest, ALateAnswerShowsThePercentOfAPlaceBeyondTheTopHundred) {
    f.board->fill(150);
    signedInAs("player120");
    f.board->hold = true;
    open();
    EXPECT_FALSE(label("percentile").enabled());
    f.board->release();
    f.steps(1);
    EXPECT_TRUE(label("percentile").enabled());
    EXPECT_EQ(label("percentile").text, "Top 80%");
    EXPECT_FALSE(label("100!").enabled());
}

TEST_F(LeaderboardTest, TheRowIsFoundByItsPlaceInTheListNotByThePositionItCarries) {
    // A service whose positions skip (ties counted alike, say) must still paint the right row.
    f.board->fill(8);
    signedInAs("player4");
    // Holding the board's own answer keeps it from replacing the page made by hand below.
    f.board->hold = true;
    f.open("leaderboard", buildLeaderboardScene);
    f.steps(1);
    Screen& s = screen();
    BackendService::Page page;
    // The positions run 0, 4, 5, 6 and on, so player4 is at index 3 but carries position 6. Taken
    // as an index, 6 would put the red row on page 2; it serves only for the rank shown, 6 + 1 =
    // 7.
    for (int i = 0; i < 8; ++i)
        page.entries.push_back({i == 0 ? 0 : i + 3, "P" + std::to_string(i), true,
                                "player" + std::to_string(i + 1), 100 - i});
    s.DisplayLeaderboard(page);
    f.steps(60);
    EXPECT_EQ(s.usersIndex, 3);
    EXPECT_TRUE(sameColor(row(4).color, Screen::red));
    EXPECT_EQ(row(4).rank, "7");
}

TEST_F(LeaderboardTest, ADeviceWithoutARowSeesPageOneAndNoneOfItsOwnElements) {
    f.board->fill(12);
    signedInAs("someone-else");
    Screen& s = open();
    // An index of -1 means no row, while the page still falls back to 1 so that there is a page to
    // open on.
    EXPECT_EQ(s.usersIndex, -1);
    EXPECT_EQ(s.usersPage, 1);
    EXPECT_FALSE(label("percentile").enabled());
    EXPECT_FALSE(label("100!").enabled());
    EXPECT_FALSE(label("placeholderName").enabled());
    EXPECT_FALSE(tagged("nameEntry").inputField()->enabled());
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(sameColor(row(i).color, Screen::yellow));
}

// The score is set without a name. The row must still appear with its rank and score, and the name
// cell stays blank.
TEST_F(LeaderboardTest, APlayerWithoutANameShowsAnEmptyName) {
    f.board->setScore("nameless", 40);
    open();
    EXPECT_EQ(row(1).rank, "1");
    EXPECT_EQ(row(1).name, "");
    EXPECT_EQ(row(1).score, "40");
}

TEST_F(LeaderboardTest, NamesAreShownAsTheyCameMarkupAndAll) {
    f.board->setScore("p", 9, true);
    f.board->hold = true;
    f.open("leaderboard", buildLeaderboardScene);
    BackendService::Page page;
    page.entries = {{0, "<b>Ann</b>", true, "p", 9}};
    // The page is handed to the screen directly, with the board's answer held back, so the name
    // reaches the label exactly as written here.
    screen().DisplayLeaderboard(page);
    f.steps(60);
    EXPECT_EQ(row(1).name, "<b>Ann</b>");
}

struct EmptyCase {
    const char* what;
    bool unreachable;
    std::string line;
};

class EmptyBoards : public LeaderboardTest, public ::testing::WithParamInterface<EmptyCase> {};

// No rows and no answer lead to the same blank page; the line of text is what tells the player
// which of the two happened.
TEST_P(EmptyBoards, ShowAnEmptyPageOneAndALineSayingWhy) {
    const EmptyCase& c = GetParam();
    f.board->unreachable = c.unreachable;
    Screen& s = open();
    EXPECT_EQ(s.currentPageNumber, 1);
    // An empty board counts as one page, not zero, so page 1 stays a valid number to ask for.
    EXPECT_EQ(s.getTotalNumberOfPages(), 1);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(row(i).rank, "");
    EXPECT_TRUE(label("emptyLeaderboard").enabled());
    EXPECT_EQ(label("emptyLeaderboard").text, c.line);
    // The page field still works on an empty board.
    s.fetchLeaderboardDisplayPageNumber(1);
    EXPECT_EQ(row(1).rank, "");
}

INSTANTIATE_TEST_SUITE_P(
    Boards, EmptyBoards,
    ::testing::Values(EmptyCase{"no rows", false, "No scores yet. Play a game to be the first!"},
                      EmptyCase{"failed", true, "The leaderboard cannot be reached right now."}));

TEST_F(LeaderboardTest, AFailedRequestIsLoggedAsAWarningAndTheFullReport) {
    f.board->unreachable = true;
    open();
    // Stops the test before the indexing below if lines are missing. More lines may follow, but
    // the warning and the report must come first, in that order.
    ASSERT_GE(f.log.lines.size(), 2u);
    EXPECT_EQ(f.log.lines[0].first, LogLevel::Warning);
    EXPECT_EQ(f.log.lines[0].second,
              "Something went wrong with your API call. Here's some debug information:");
    EXPECT_EQ(f.log.lines[1].first, LogLevel::Error);
    EXPECT_EQ(f.log.lines[1].second, "connection refused");
}

TEST_F(LeaderboardTest, AnAnswerAfterTheFirstDisplayRedrawsThePageAndFindsTheDevice) {
    f.board->fill(12);
    signedInAs("player7");
    f.board->hold = true;
    Screen& s = open();
    // With the answer held back the screen has already drawn once, so the line must say that it is
    // loading, not that there are no scores.
    EXPECT_EQ(label("emptyLeaderboard").text, "Loading the leaderboard...");
    EXPECT_EQ(row(1).rank, "");
    EXPECT_EQ(Screen::instance(*f.engine).get(), &s);

    f.board->release();
    f.steps(1);
    EXPECT_FALSE(label("emptyLeaderboard").enabled());
    EXPECT_EQ(s.usersIndex, 6);
    // The late answer also moves the screen to the device's page: index 6 gives page 6 / 5 + 1 = 2
    // and row 6 % 5 + 1 = 2.
    EXPECT_EQ(s.currentPageNumber, 2);
    EXPECT_EQ(row(2).rank, "7");
    EXPECT_TRUE(sameColor(row(2).color, Screen::red));
    EXPECT_TRUE(tagged("nameEntry").inputField()->enabled());
}

TEST_F(LeaderboardTest, AnAnswerForAScreenThePlayerLeftReachesNobody) {
    f.board->fill(5);
    f.board->hold = true;
    open();
    f.engine->loadScene("home");
    // This step lets the scene change take place before the answer is released; without it the old
    // screen could still be there to receive it.
    f.steps(1);
    f.board->release();
    f.steps(2);  // would crash or write into freed labels if bound strongly
    // Once its scene is gone the lookup must give null, not a pointer to the screen that was left.
    EXPECT_EQ(Screen::instance(*f.engine).get(), nullptr);
}

}  // namespace
}  // namespace qv::testing
