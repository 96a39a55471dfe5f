// The name field and the page field of the leaderboard screen.
#include "leaderboard/display_name_input.hpp"
#include "leaderboard_test_support.hpp"

namespace qv::testing {
namespace {

using Screen = LeaderBoardControllerNonGooglePlay;

// Picks the name updates out of everything the in-memory board was asked, oldest first. A request
// counts once it is made, so one still waiting for its answer is listed too.
std::vector<std::string> namesSent(const TableTransport& board) {
    std::vector<std::string> out;
    for (const BackendRequest& r : board.requests)
        if (r.call == BackendRequest::Call::UpdateDisplayName) out.push_back(r.text);
    return out;
}

Color nameFieldColor(GameObject& entry) {
    return entry.image()->color;
}

// Device index 6 in the list gives page 6 / 5 + 1 = 2 and row 6 % 5 + 1 = 2, which is why the
// tests below read row(2) and leaderboardTestList[6].
class NameField : public LeaderboardTest {
  protected:
    // 20 rows; the device is rank 7, row 2 of page 2, and has no name yet.
    Screen& openAsRankSeven() {
        f.board->fill(20);
        f.board->setScore("player7", 14);
        signedInAs("player7");
        return open();
    }
};

// Only fill() is used here, so the device keeps the name "Player 7" on the board. The three idle
// frames would let through an update caused by merely filling the field. The "!" lands after the
// existing text, and the whole new name is sent, not the letter.
TEST_F(NameField, OpensHoldingTheDevicesNameAndSendsNothingUntilThePlayerTypes) {
    f.board->fill(20);
    signedInAs("player7");
    open();
    EXPECT_EQ(tagged("nameEntry").inputField()->text(), "Player 7");
    f.steps(3);
    EXPECT_TRUE(namesSent(*f.board).empty());
    // The player edits the name shown, letter by letter.
    typeInto("nameEntry", "!");
    f.steps(2);
    EXPECT_EQ(row(2).name, "Player 7!");
    EXPECT_EQ(namesSent(*f.board), std::vector<std::string>{"Player 7!"});
}

// The row is read right after each letter's frame, so the label has to follow the typing. The
// three extra frames then let the remaining updates be sent and answered before the board's own
// copy is checked.
TEST_F(NameField, EachLetterTypedIsSentInOrderAndShownInTheDevicesRow) {
    Screen& s = openAsRankSeven();
    std::vector<std::string> shown;
    for (const char* letter : {"A", "n", "n"}) {
        typeInto("nameEntry", letter);
        shown.push_back(row(2).name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "An", "Ann"}));
    EXPECT_EQ(s.leaderboardTestList[6].displayName, "Ann");
    f.steps(3);
    EXPECT_EQ(namesSent(*f.board), (std::vector<std::string>{"A", "An", "Ann"}));
    EXPECT_EQ(f.board->player("player7")->name, "Ann");
    EXPECT_TRUE(sameColor(nameFieldColor(tagged("nameEntry")), displayNameInput::accepted));
}

// The field stops at 25 characters as the reader counts them, the service's own count: an
// Indic name is never cut between a consonant and the signs that belong to it.
TEST_F(NameField, StopsAtTwentyFiveWholeCharacters) {
    openAsRankSeven();
    // Nine bytes and three code points, so a limit counted in either of those would cut the text
    // long before 25 clusters.
    const std::string kssa = "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7";  // one cluster
    std::string typed;
    for (int i = 0; i < 24; ++i) typed += kssa;
    typeInto("nameEntry", typed);
    // 24 clusters are in the field and two more arrive in one piece: the first makes 25 and stays,
    // the second is dropped. The insert is therefore trimmed, not refused as a whole.
    typeInto("nameEntry", kssa + kssa);
    std::string kept = typed + kssa;
    EXPECT_EQ(tagged("nameEntry").inputField()->text(), kept);
    EXPECT_EQ(row(2).name, kept);
}

// Holding the answers makes the queue visible. Were all three updates on their way together, "A"
// or "An" could be the last one stored.
TEST_F(NameField, UpdatesGoOneAtATimeSoTheServiceEndsWithTheNameTypedLast) {
    openAsRankSeven();
    f.board->hold = true;
    focus("nameEntry");
    // All three letters arrive within a single frame, yet each still yields its own update.
    f.engine->input().text("A");
    f.engine->input().text("n");
    f.engine->input().text("n");
    f.steps(1);
    // Only the first is on its way; the others wait for its answer.
    EXPECT_EQ(namesSent(*f.board), std::vector<std::string>{"A"});
    f.board->release();
    f.steps(4);
    EXPECT_EQ(namesSent(*f.board), (std::vector<std::string>{"A", "An", "Ann"}));
    EXPECT_EQ(f.board->player("player7")->name, "Ann");
}

TEST_F(NameField, ClearingTheFieldShowsTheStandInNameStoresNoneAndSendsAnEmptyName) {
    Screen& s = openAsRankSeven();
    typeInto("nameEntry", "Al");
    key("BackSpace");
    key("BackSpace");
    EXPECT_EQ(row(2).name, "quorva");
    EXPECT_EQ(s.leaderboardTestList[6].displayName, "");
    f.steps(4);
    EXPECT_EQ(namesSent(*f.board).back(), "");
    EXPECT_FALSE(f.board->player("player7")->named);
}

// Row 2 of page 1 belongs to rank 2, while the device is rank 7. A label written by row number
// without checking the page would put "Zed" on another player's row. Going back to page 2 draws
// the edited name from the list.
TEST_F(NameField, EditingOnAnotherPageChangesNoLabelUntilTheDevicesPageIsBack) {
    Screen& s = openAsRankSeven();
    s.fetchLeaderboardDisplayPageNumber(1);
    std::vector<std::string> before;
    for (int i = 1; i <= 5; ++i) before.push_back(row(i).name);
    typeInto("nameEntry", "Zed");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(row(i).name, before[std::size_t(i - 1)]);
    s.fetchLeaderboardDisplayPageNumber(2);
    EXPECT_EQ(row(2).name, "Zed");
}

// The label is changed when the letter is typed, not when the board answers, so a refusal alters
// the field's colour alone. The extra frame is for the answer to arrive.
TEST_F(NameField, ARefusedNameTurnsTheFieldLightRedAndKeepsTheNameOnScreen) {
    openAsRankSeven();
    f.board->refuse = true;
    typeInto("nameEntry", "B");
    f.steps(1);
    EXPECT_TRUE(sameColor(nameFieldColor(tagged("nameEntry")), displayNameInput::failed));
    EXPECT_EQ(row(2).name, "B");
}

// The board has five rows and "nobody" is in none of them, so there is no list entry to rename.
// Calling storeName directly gets past the hidden field and tests the check behind it.
TEST_F(NameField, WithoutTheDevicesRowTypingChangesNothingAndSendsNothing) {
    f.board->fill(5);
    signedInAs("nobody");
    Screen& s = open();
    // The field is hidden; a script could still reach it through its behaviour.
    tagged("nameEntry").inputField()->setEnabled(true);
    tagged("nameEntry").getBehaviour<displayNameInput>()->storeName("X");
    f.steps(1);
    EXPECT_TRUE(namesSent(*f.board).empty());
    for (auto& r : s.leaderboardTestList) EXPECT_NE(r.displayName, "X");
}

// The field's behaviour is fetched first and outlives the reset, as the scene and its objects
// stay. storeName then runs with no screen registered for the engine and must cope with that.
TEST_F(NameField, AFieldEventWithNoLiveScreenDoesNothing) {
    openAsRankSeven();
    auto* field = tagged("nameEntry").getBehaviour<displayNameInput>();
    Screen::instance(*f.engine).reset();
    field->storeName("Late");
    f.steps(1);
    EXPECT_TRUE(namesSent(*f.board).empty());
}

// One text typed into the page field, followed by Return, and what should be seen afterwards. An
// empty `typed` means that Return is pressed on an untouched field.
struct PageCase {
    const char* typed;
    std::string fieldAfter;
    int shown;           // page on screen afterwards, which the field's hint names
    std::string logged;  // "" when nothing is logged
};

class PageField : public LeaderboardTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageField, ShowsTheTypedPageOrTheDevicesPage) {
    const PageCase& c = GetParam();
    f.board->fill(100);
    signedInAs("player7");  // page 2
    Screen& s = open();
    // Page 5 is neither the first page nor the device's page 2, so staying put and falling back to
    // the device's page give different results.
    s.fetchLeaderboardDisplayPageNumber(5);
    // Drops what opening the screen and changing page may have logged, so that the count below
    // concerns the typed page alone.
    f.log.lines.clear();
    focus("pageInput");
    if (*c.typed) f.engine->input().text(c.typed);
    f.steps(1);
    key("Return");
    EXPECT_EQ(tagged("pageInput").inputField()->text(), c.fieldAfter);
    EXPECT_EQ(s.currentPageNumber, c.shown);
    EXPECT_EQ(tagged("pageInput").inputField()->placeholder, std::to_string(c.shown));
    if (c.logged.empty()) {
        EXPECT_TRUE(f.log.lines.empty());
    } else {
        ASSERT_EQ(f.log.lines.size(), 1u);
        EXPECT_EQ(f.log.lines[0].first, LogLevel::Info);
        EXPECT_EQ(f.log.lines[0].second, c.logged);
    }
}

// With 100 rows there are 20 pages, so 20 is the last valid one and 21 the first beyond it. The
// minus sign is dropped, making "-3" page 3. The last text is too large for a 32-bit int: nothing
// is logged, the text stays in the field and the screen remains on page 5.
INSTANTIATE_TEST_SUITE_P(Texts, PageField,
                         ::testing::Values(PageCase{"-3", "3", 3, "pageNumber: 3"},
                                           PageCase{"", "", 2, "pageNumber: 2"},
                                           // A page that is not shown leaves the field,
                                           // for its hint to name the one that is.
                                           PageCase{"0", "", 2, "pageNumber: 2"},
                                           PageCase{"21", "", 2, "pageNumber: 2"},
                                           PageCase{"20", "20", 20, "pageNumber: 20"},
                                           PageCase{"99999999999", "99999999999", 5, ""}));

// Rank 58 is index 57, and 57 / 5 + 1 = 12, the page the screen opens on. The hint has to follow a
// page change made by a direct call as well as one typed in the field.
TEST_F(LeaderboardTest, ThePageFieldsHintNamesThePageOnScreen) {
    f.board->fill(100);
    signedInAs("player58");  // page 12
    Screen& s = open();
    InputField& field = *tagged("pageInput").inputField();
    EXPECT_EQ(field.placeholder, "12");
    typeInto("pageInput", "3");
    key("Return");
    EXPECT_EQ(s.currentPageNumber, 3);
    EXPECT_EQ(field.placeholder, "3");
    s.fetchLeaderboardDisplayPageNumber(20);
    EXPECT_EQ(field.placeholder, "20");
}

// Twelve rows make three pages, so 7 is out of range, and with nobody signed in there is no device
// page to fall back on. Moving to page 3 first shows that page 1 is really chosen, not just left
// over from opening.
TEST_F(LeaderboardTest, APageOutOfRangeWithoutTheDevicesRowShowsPageOne) {
    f.board->fill(12);
    Screen& s = open();
    s.fetchLeaderboardDisplayPageNumber(3);
    typeInto("pageInput", "7");
    key("Return");
    EXPECT_EQ(s.currentPageNumber, 1);
}

}  // namespace
}  // namespace qv::testing
