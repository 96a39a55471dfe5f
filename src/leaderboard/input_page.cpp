#include "leaderboard/input_page.hpp"

#include <charconv>
#include <cstdint>

#include "leaderboard/leader_board_controller_non_google_play.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/services/log.hpp"

namespace qv {

void inputPage::start() {
    input = gameObject().inputField();
    if (input) input->onEndEdit(BoundCall<const std::string&>(this, &inputPage::fetchPage));
}

void inputPage::fetchPage(const std::string& typed) {
    std::string text = typed;
    std::erase(text, '-');
    if (input) input->setText(text);
    LeaderBoardControllerNonGooglePlay* s =
        LeaderBoardControllerNonGooglePlay::instance(engine()).get();
    if (!s) return;
    std::int32_t page = 0;
    if (text.empty()) {
        page = s->usersPage;
    } else {
        auto r = std::from_chars(text.data(), text.data() + text.size(), page);
        // Not a whole decimal number of 32 bits: the page on screen stays.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return;
    }
    if (page == 0 || page > s->getTotalNumberOfPages()) {
        page = s->usersPage;
        // The field would name a page that is not on screen; empty, its hint names the one
        // that is.
        if (input) input->setTextWithoutNotify("");
    }
    engine().log().info("pageNumber: " + std::to_string(page));
    s->fetchLeaderboardDisplayPageNumber(page);
}

}  // namespace qv
