/*
 * Reads trace lines by plain text search instead of parsing JSON. The field readers build a
 * `"key":` needle with keyText and look at what follows its first match, so they rely on there
 * being no space around the colon.
 */
#include "support/trace_reader.hpp"

#include <cstdlib>
#include <fstream>

namespace qv::testing {

namespace {
// `"key":` followed by `tail`.
std::string keyText(std::string_view key, std::string_view tail) {
    std::string out(1, '"');
    out.append(key).append("\":").append(tail);
    return out;
}
}  // namespace

std::vector<std::string> readLines(const std::filesystem::path& file) {
    // A file that can't be opened gives an empty list, not an error.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> eventLines(const std::vector<std::string>& lines, std::string_view event) {
    // The closing quote makes the match exact: "tap" doesn't pick up "tapEnd".
    std::string needle = keyText("event", "\"") + std::string(event) + "\"";
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

std::optional<double> number(std::string_view line, std::string_view key) {
    std::string needle = keyText(key, "");
    std::size_t at = line.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    // strtod needs a terminated string, which a string_view doesn't promise, hence the copy. It
    // stops at the first character outside the number, such as a comma.
    std::string rest(line.substr(at + needle.size()));
    char* end = nullptr;
    double v = std::strtod(rest.c_str(), &end);
    // Nothing was converted, as with null or a quoted value.
    if (end == rest.c_str()) return std::nullopt;
    return v;
}

bool isNull(std::string_view line, std::string_view key) {
    return line.find(keyText(key, "null")) != std::string_view::npos;
}

std::optional<std::string> text(std::string_view line, std::string_view key) {
    std::string needle = keyText(key, "\"");
    std::size_t at = line.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t from = at + needle.size();
    std::size_t to = line.find('"', from);
    // With no closing quote the length is clamped, giving the rest of the line.
    return std::string(line.substr(from, to - from));
}

std::int64_t frameOf(std::string_view line) {
    std::optional<double> f = number(line, "frame");
    return f ? std::int64_t(*f) : -1;
}

}  // namespace qv::testing
