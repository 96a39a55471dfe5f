/*
 * Checks the display name rules against shared tables of cases, one test for each function, with
 * every row holding an input and its expected outcome. A failed row prints its input.
 */
#include "ranking/display_name.hpp"

#include <gtest/gtest.h>

#include "support/display_name_cases.hpp"

namespace qv::ranking {
namespace {

TEST(DisplayName, LimitsOnLengthEncodingAndCharactersThatHideOrTurnText) {
    // `displayNameProblem` returns nothing for a good name, hence the negation.
    for (const cases::Goodness& c : cases::goodness())
        EXPECT_EQ(!displayNameProblem(c.name).has_value(), c.good) << c.name;
}

TEST(DisplayName, ATypedNameIsKeptInNormalFormCWithoutSurroundingSpace) {
    for (const cases::Kept& c : cases::kept())
        EXPECT_EQ(normalizedDisplayName(c.typed), c.kept) << c.typed;
}

TEST(DisplayName, AStoredNameIsShownCleaned) {
    for (const cases::Shown& c : cases::shown())
        EXPECT_EQ(shownDisplayName(c.stored), c.shown) << c.stored;
}

TEST(DisplayName, AFieldStopsAtWholeCharacters) {
    for (const cases::Cut& c : cases::cuts())
        EXPECT_EQ(firstCharacters(c.text, c.limit), c.kept) << c.text;
}

}  // namespace
}  // namespace qv::ranking
