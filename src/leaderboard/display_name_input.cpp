/*
 * Hooks the entry field's change event and carries each new text to the device's row label, the
 * screen's list and the send queue, whose answer later colours the background.
 */
#include "leaderboard/display_name_input.hpp"

#include "leaderboard/display_name_updates.hpp"
#include "leaderboard/leader_board_controller_non_google_play.hpp"
#include "platform/game_object.hpp"

namespace qv {

void displayNameInput::start() {
    input = gameObject().inputField();
    if (input)
        input->onValueChanged(BoundCall<const std::string&>(this, &displayNameInput::storeName));
}

void displayNameInput::storeName(const std::string& text) {
    LeaderBoardControllerNonGooglePlay* s =
        LeaderBoardControllerNonGooglePlay::instance(engine()).get();
    if (!s) return;
    const int i = s->usersIndex;
    // Without the device's own row there is no name to change, here or on the service.
    if (i < 0 || i >= int(s->leaderboardTestList.size())) return;
    // usersIndex counts from 0 through the whole list, so index 7 is on page 2 and its label is 7
    // % 5 = 2, the third row.
    if (s->usersPage == s->currentPageNumber) {
        if (TextLabel* label = s->nameLabel(i % LeaderBoardControllerNonGooglePlay::rowsPerPage))
            label->text = text.empty() ? std::string(emptyName) : text;
    }
    // fillRow draws from this list, so without this a page turn would bring back the old name.
    s->leaderboardTestList[std::size_t(i)].displayName = text;
    SubmitNameChange(text);
}

void displayNameInput::SubmitNameChange(std::string name) {
    DisplayNameUpdates::send(engine(), std::move(name),
                             Ref<displayNameInput>(gameObject().handle(), this));
}

void displayNameInput::OnNameChanged() {
    if (Image* background = gameObject().image()) background->color = accepted;
}

void displayNameInput::FailureCallback() {
    if (Image* background = gameObject().image()) background->color = failed;
}

}  // namespace qv
