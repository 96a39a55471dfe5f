#include "leaderboard/leader_board_controller_non_google_play.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "game/dot_and_time_controller.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "leaderboard/leaderboard_texts.hpp"
#include "leaderboard/row_columns.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {

struct ShownScreen {
    Ref<LeaderBoardControllerNonGooglePlay> screen;
};

struct OpenScreen {
    Ref<LeaderBoardControllerNonGooglePlay> screen;
};

TextLabel* labelWithTag(Scene& scene, std::string_view tag) {
    GameObject* o = scene.findWithTag(tag);
    return o ? o->text() : nullptr;
}

std::int32_t toScore(std::int64_t value) {
    // Values outside 32 bits stick at the nearest limit instead of wrapping: 3000000000 becomes
    // 2147483647.
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Ref<LeaderBoardControllerNonGooglePlay>& LeaderBoardControllerNonGooglePlay::instance(
    Engine& engine) {
    return engine.context().get<ShownScreen>().screen;
}

LeaderBoardControllerNonGooglePlay* LeaderBoardControllerNonGooglePlay::open(Engine& engine) {
    OpenScreen* open = engine.context().find<OpenScreen>();
    return open ? open->screen.get() : nullptr;
}

void LeaderBoardControllerNonGooglePlay::start() {
    engine().context().get<OpenScreen>().screen =
        Ref<LeaderBoardControllerNonGooglePlay>(gameObject().handle(), this);
    leaderboardTestList.clear();
    RequestLeaderboard();
    invoke(&LeaderBoardControllerNonGooglePlay::restOfStart, firstDisplayDelay);
}

void LeaderBoardControllerNonGooglePlay::RequestLeaderboard() {
    // Bound weakly: an answer for a screen the player has left reaches nobody.
    Ref<LeaderBoardControllerNonGooglePlay> self(gameObject().handle(), this);
    Engine* e = &engine();
    e->services().backend->getLeaderboard(
        highScoreStatistic, 0, requestedRows,
        [self, e](const BackendService::Page& page) {
            // The service answers again: a best that waited for it goes now.
            sendUnsentHighScores(*e, &DotAndTimeController::FailureCallback);
            if (auto* s = self.get()) s->DisplayLeaderboard(page);
        },
        [self](const BackendService::Error& error) {
            if (auto* s = self.get()) s->FailureCallback(error);
        });
}

void LeaderBoardControllerNonGooglePlay::playerSignedIn(std::string_view playerId) {
    // Before the first display that reads the id itself; after it, the row is looked for in
    // the answer asked for now, which also says where the player stands beyond the top 100.
    if (displayed) usersBackendId = playerId;
    RequestLeaderboard();
}

void LeaderBoardControllerNonGooglePlay::DisplayLeaderboard(const BackendService::Page& result) {
    answer = Answer::Rows;
    boardTotal = result.total;
    devicesStanding = result.player;
    // Each answer holds the whole top of the board.
    leaderboardTestList.clear();
    for (const BackendService::Entry& e : result.entries) {
        LeaderBoardDataCopy row;
        // The service counts from 0, the screen from 1.
        row.position = e.position + 1;
        row.displayName = e.displayName;
        row.score = toScore(e.value);
        row.playerId = e.playerId;
        leaderboardTestList.push_back(std::move(row));
    }
    if (!displayed) return;
    // Late: the first display showed what there was then. The device's row may be there now,
    // and where it was it may have moved.
    const bool hadRow = usersIndex >= 0;
    const int reading = currentPageNumber;
    findDevicesRow();
    if (usersIndex >= 0 && !hadRow) {
        showDevicesElements();
        fetchLeaderboardDisplayPageNumber(usersPage);
        return;
    }
    // The player stays on the page they are reading.
    currentPageNumber = reading;
    showPercentile();
    fetchLeaderboardDisplayPageNumber(currentPageNumber);
}

void LeaderBoardControllerNonGooglePlay::FailureCallback(const BackendService::Error& error) {
    engine().log().warning(
        "Something went wrong with your API call. Here's some debug information:");
    engine().log().error(error.report);
    // A failure counts only while there has been no answer; rows that arrived earlier keep their
    // state.
    if (answer == Answer::None) answer = Answer::Failed;
    if (displayed) showEmptyLine();
}

void LeaderBoardControllerNonGooglePlay::restOfStart() {
    usersBackendId = LeaderBoardsSetup::devicesBackendId(engine()).value_or(std::string());
    findRowLabels();
    emptyText = labelWithTag(scene(), "emptyLeaderboard");
    if (GameObject* page = scene().findWithTag("pageInput")) pageField = page->inputField();
    findDevicesRow();
    if (usersIndex >= 0)
        showDevicesElements();
    else
        showPercentile();
    displayed = true;
    fetchLeaderboardDisplayPageNumber(usersPage);
    instance(engine()) = Ref<LeaderBoardControllerNonGooglePlay>(gameObject().handle(), this);
}

void LeaderBoardControllerNonGooglePlay::findRowLabels() {
    Scene& s = scene();
    TextLabel** ranks[] = {&rank1, &rank2, &rank3, &rank4, &rank5};
    TextLabel** names[] = {&name1, &name2, &name3, &name4, &name5};
    TextLabel** scores[] = {&score1, &score2, &score3, &score4, &score5};
    for (int i = 0; i < rowsPerPage; ++i) {
        std::string n = std::to_string(i + 1);
        *ranks[i] = labelWithTag(s, "rank" + n);
        *names[i] = labelWithTag(s, "name" + n);
        *scores[i] = labelWithTag(s, "score" + n);
        // The scalers have placed the columns by now.
        keepRowInColumns(*ranks[i], *names[i], *scores[i]);
    }
}

// The device's row is found by where it is in the list, so a service that skips or repeats a
// position still gets the right row painted red.
void LeaderBoardControllerNonGooglePlay::findDevicesRow() {
    // Reset first, so a search that finds nothing leaves no row marked and page 1 as the device's
    // page.
    usersIndex = -1;
    usersPage = 1;
    if (usersBackendId.empty()) return;
    for (std::size_t i = 0; i < leaderboardTestList.size(); ++i) {
        if (leaderboardTestList[i].playerId == usersBackendId) {
            usersIndex = int(i);
            // List index 12 gives 12 / 5 + 1 = page 3; the first match ends the search.
            usersPage = usersIndex / rowsPerPage + 1;
            currentPageNumber = usersPage;
            return;
        }
    }
}

void LeaderBoardControllerNonGooglePlay::showDevicesElements() {
    Scene& s = scene();
    showPercentile();
    if (TextLabel* top = labelWithTag(s, "100!")) top->setEnabled(true);
    if (GameObject* entry = s.findWithTag("nameEntry")) {
        if (Image* background = entry->image()) background->setEnabled(true);
        if (InputField* field = entry->inputField()) {
            field->setEnabled(true);
            // The name the board has, to edit from; shown, not sent (only the player's own
            // changes are).
            field->setTextWithoutNotify(leaderboardTestList[std::size_t(usersIndex)].displayName);
        }
        if (Collider2D* collider = entry->collider()) collider->setEnabled(true);
    }
    if (TextLabel* placeholder = labelWithTag(s, "placeholderName")) placeholder->setEnabled(true);
}

// The device's rank, counted from 1: its row's, or its place beyond the rows received; 0 when
// it has neither.
int LeaderBoardControllerNonGooglePlay::devicesRank() const {
    if (usersIndex >= 0) return leaderboardTestList[std::size_t(usersIndex)].position;
    if (devicesStanding && devicesStanding->position >= 0 &&
        devicesStanding->position < std::numeric_limits<int>::max())
        return int(devicesStanding->position + 1);
    return 0;
}

// The device's top percent over every player on the board, rounded up: rank 1 of 12 is in the
// top 9 %, rank 57 of 1,000 in the top 6 %. A service that does not say how many there are
// leaves the rows received to count. Nothing is said to a player alone on the board.
void LeaderBoardControllerNonGooglePlay::showPercentile() {
    const std::int64_t rank = devicesRank();
    const std::int64_t players =
        std::max({boardTotal, std::int64_t(leaderboardTestList.size()), rank});
    TextLabel* label = labelWithTag(scene(), "percentile");
    if (rank <= 0 || players <= 1) {
        if (label) label->setEnabled(false);
        return;
    }
    if (!(percentileText = label)) return;
    percentileText->setEnabled(true);
    const std::int64_t percent = (std::max<std::int64_t>(rank, 1) * 100 + players - 1) / players;
    percentileText->text =
        leaderboardTexts::topPercent(engine(), int(std::min<std::int64_t>(percent, 100)));
}

int LeaderBoardControllerNonGooglePlay::getTotalNumberOfPages() const {
    int rows = int(leaderboardTestList.size());
    // Rounds up: 11 rows give 15 / 5 = 3 pages. An empty list counts as one page, which keeps the
    // bounds of the page clamp valid.
    return std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
}

int LeaderBoardControllerNonGooglePlay::getCurrentPageNumber(int position) {
    // Ranks 1 to 5 give page 1, and rank 6 gives 10 / 5 = 2. The result is not held to the pages
    // that exist.
    return (position + rowsPerPage - 1) / rowsPerPage;
}

void LeaderBoardControllerNonGooglePlay::fetchLeaderboardDisplayPageNumber(int pageNumber) {
    // Callers pass a page in range; a redraw after a late answer may not, and nothing is ever
    // read outside the list.
    pageNumber = std::clamp(pageNumber, 1, getTotalNumberOfPages());
    currentPageNumber = pageNumber;
    const int rows = int(leaderboardTestList.size());
    const int first = (pageNumber - 1) * rowsPerPage;
    for (int row = 0; row < rowsPerPage; ++row) {
        int index = first + row;
        if (index < rows)
            fillRow(row, leaderboardTestList[std::size_t(index)], index);
        else
            clearRow(row);
    }
    // The field's hint names the page on screen.
    if (pageField) pageField->placeholder = std::to_string(currentPageNumber);
    showEmptyLine();
}

void LeaderBoardControllerNonGooglePlay::fillRow(int row, const LeaderBoardDataCopy& entry,
                                                 int listIndex) {
    TextLabel* ranks[] = {rank1, rank2, rank3, rank4, rank5};
    TextLabel* scores[] = {score1, score2, score3, score4, score5};
    TextLabel* labels[] = {ranks[row], nameLabel(row), scores[row]};
    setText(labels[0], std::to_string(entry.position));
    // Shown as it came: a label draws text, never markup.
    setText(labels[1], entry.displayName);
    setText(labels[2], std::to_string(entry.score));
    // Labels are reused from page to page, so the colour is set on every fill. A usersIndex of -1
    // matches no row.
    Color c = listIndex == usersIndex ? red : yellow;
    for (TextLabel* l : labels)
        if (l) l->color = c;
}

void LeaderBoardControllerNonGooglePlay::clearRow(int row) {
    TextLabel* ranks[] = {rank1, rank2, rank3, rank4, rank5};
    TextLabel* scores[] = {score1, score2, score3, score4, score5};
    setText(ranks[row], "");
    setText(nameLabel(row), "");
    setText(scores[row], "");
}

TextLabel* LeaderBoardControllerNonGooglePlay::nameLabel(int row) const {
    TextLabel* names[] = {name1, name2, name3, name4, name5};
    return row >= 0 && row < rowsPerPage ? names[row] : nullptr;
}

// An empty page says why it is empty: still loading, unreachable, or nobody has played yet.
void LeaderBoardControllerNonGooglePlay::showEmptyLine() {
    if (!emptyText) return;
    // The rows alone decide whether the line shows, so a failure after rows arrived keeps it
    // hidden; answer only selects the wording.
    bool empty = leaderboardTestList.empty();
    emptyText->setEnabled(empty);
    if (!empty) return;
    emptyText->text = answer == Answer::Rows     ? leaderboardTexts::noScores(engine())
                      : answer == Answer::Failed ? leaderboardTexts::unreachable(engine())
                                                 : leaderboardTexts::loading(engine());
}

void LeaderBoardControllerNonGooglePlay::setText(TextLabel* label, std::string_view text) {
    if (label) label->text = text;
}

}  // namespace qv
