#include "menus/time_num.hpp"

#include <string_view>

#include "gamecore/cross_scene_information.hpp"
#include "platform/text_label.hpp"

namespace qv {

void TimeNum::start() {
    if (!timeText) return;
    // Before the first finished game of the run there is no last time to show.
    std::string_view shown = "0";
    if (CrossSceneInformation::getFromGameScene(engine())) {
        const auto& last = CrossSceneInformation::getHomeTimeText(engine());
        shown = last ? std::string_view(*last) : std::string_view();
    }
    timeText->text = shown;
}

}  // namespace qv
