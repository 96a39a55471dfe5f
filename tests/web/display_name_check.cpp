// The display-name rule as a page runs it (the browser's own Unicode functions), against the
// desktop test's cases. The browser test loads it in Chromium and reads what it prints: a line
// for each case that came out otherwise, then "N passed, M failed".
#include <cstdio>
#include <string>

#include "ranking/display_name.hpp"
#include "support/display_name_cases.hpp"

namespace {

using namespace qv::ranking;

int passed = 0, failed = 0;

// Bytes as \xNN beyond printable ASCII, so a line says exactly what was compared.
std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c >= 0x20 && c < 0x7f && c != '\\' ? std::string(1, char(c)) : std::string(hex);
    }
    return out;
}

std::string shown(const std::optional<std::string>& s) {
    return s ? "\"" + shown(*s) + "\"" : "none";
}

void check(bool same, const char* what, const std::string& input, const std::string& got,
           const std::string& wanted) {
    if (same) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("%s(\"%s\") gave %s, not %s\n", what, shown(input).c_str(), got.c_str(),
                wanted.c_str());
}

}  // namespace

int main() {
    for (const cases::Goodness& c : cases::goodness()) {
        bool good = !displayNameProblem(c.name);
        check(good == c.good, "displayNameProblem", c.name, good ? "good" : "a problem",
              c.good ? "good" : "a problem");
    }
    for (const cases::Kept& c : cases::kept()) {
        std::string got = normalizedDisplayName(c.typed);
        check(got == c.kept, "normalizedDisplayName", c.typed, shown(got), shown(c.kept));
    }
    for (const cases::Shown& c : cases::shown()) {
        std::optional<std::string> got = shownDisplayName(c.stored);
        check(got == c.shown, "shownDisplayName", c.stored, shown(got), shown(c.shown));
    }
    for (const cases::Cut& c : cases::cuts()) {
        std::string got = firstCharacters(c.text, c.limit);
        check(got == c.kept, "firstCharacters", c.text, shown(got), shown(c.kept));
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return 0;
}
