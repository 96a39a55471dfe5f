#include "ranking/display_name.hpp"

#include <gtest/gtest.h>

namespace qv::ranking {
namespace {

TEST(DisplayName, LimitsOnLengthEncodingAndControlCharacters) {
    std::string e25, e26;
    for (int i = 0; i < 25; ++i) e25 += "\xc3\xa9";  // é, two bytes
    e26 = e25 + "\xc3\xa9";
    struct Case {
        std::string name;
        bool good;
    } cases[] = {
        {"", true},
        {"Ann", true},
        {std::string(25, 'a'), true},
        {std::string(26, 'a'), false},
        {e25, true},
        {e26, false},
        {"\xf0\x9f\x98\x80 smile", true},  // an emoji counts as one character
        {"tab\there", false},
        {std::string("nul\0in", 6), false},
        {"del\x7f", false},
        {"c1\xc2\x85", false},        // NEL, a control character of the C1 set
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong "/"
        {"\xed\xa0\x80", false},      // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xff", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!displayNameProblem(c.name).has_value(), c.good) << c.name;
}

}  // namespace
}  // namespace qv::ranking
