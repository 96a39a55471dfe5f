#include "leaderboard/row_columns.hpp"

#include <algorithm>

#include "platform/game_object.hpp"
#include "platform/text_label.hpp"

namespace qv {

namespace {

// A label's font size is in points of a 720-pixel screen, which shows 7.2 world units: a
// point is a hundredth of a unit.
float em(const TextLabel& label) {
    return label.fontSize * 0.01f;
}

float x(const TextLabel& label) {
    return label.gameObject().transform().position().x;
}

// The service's largest best, 2097151, has seven digits; a digit is about 0.6 em wide.
constexpr float scoreDigits = 7, digitWidth = 0.6f;
// What stays clear between two columns, in em of the row's font.
constexpr float columnGap = 0.4f;

}  // namespace

void keepRowInColumns(TextLabel* rank, TextLabel* name, TextLabel* score) {
    if (score) score->maxWidth = scoreDigits * digitWidth * em(*score);
    if (!name) return;
    // Widths are never 0, which would mean no limit at all.
    if (rank) rank->maxWidth = std::max(0.01f, 2 * (x(*name) - x(*rank)) - columnGap * em(*rank));
    if (!score) return;
    float scoreStarts = x(*score) - score->maxWidth - columnGap * em(*score);
    name->maxWidth = std::max(0.01f, scoreStarts - x(*name));
    name->overflow = TextOverflow::Ellipsis;
}

}  // namespace qv
