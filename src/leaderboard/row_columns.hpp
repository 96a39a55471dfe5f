#pragma once

namespace qv {

class TextLabel;

// Keeps the three labels of a leaderboard row in their columns, wherever the aspect scalers
// have moved them: the centred rank and the right-aligned score are drawn smaller when they
// are too wide for their column, and the left-aligned name is cut with an ellipsis where the
// score column begins, so no name runs over a score or off the panel whatever its letters or
// script. Call it once the scalers have run; a missing label is skipped.
void keepRowInColumns(TextLabel* rank, TextLabel* name, TextLabel* score);

}  // namespace qv
