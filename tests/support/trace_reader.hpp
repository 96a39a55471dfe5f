#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the JSON Lines trace in tests: one set of readers for every test.
namespace qv::testing {

// Every line of a trace file.
std::vector<std::string> readLines(const std::filesystem::path& file);
// The lines of one event.
std::vector<std::string> eventLines(const std::vector<std::string>& lines, std::string_view event);
// A number field's value (`"key":12.5`); none when the field is missing or not a number.
std::optional<double> number(std::string_view line, std::string_view key);
// A field that is null.
bool isNull(std::string_view line, std::string_view key);
// A text field's value (no escapes undone).
std::optional<std::string> text(std::string_view line, std::string_view key);
// The step number of a line; -1 when it has none.
std::int64_t frameOf(std::string_view line);

}  // namespace qv::testing
