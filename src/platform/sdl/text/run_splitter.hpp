#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::sdl {

// A stretch of one line with one direction and one script, which is what a shaper can take
// in one go.
struct TextRun {
    std::size_t start = 0;   // first character, logical order
    std::size_t length = 0;  // characters
    bool rightToLeft = false;
    std::array<char, 5> script{};  // ISO 15924 tag such as "Arab", NUL-terminated
    std::string_view scriptTag() const { return {script.data(), 4}; }
};

// Cuts one line of text into runs and puts them in visual (left-to-right) order with FriBiDi,
// so a number inside Arabic stays a number read left to right.
class RunSplitter {
  public:
    // Runs of `line` in the order they are drawn, left to right. With `rightToLeft` the
    // paragraph is right-to-left; otherwise its first strong character decides.
    // Scratch space is kept between calls so steady use does not allocate.
    void split(std::u32string_view line, bool rightToLeft, std::vector<TextRun>& runs);

  private:
    // FriBiDi's own types, stored as the same-sized integers (checked in the .cpp).
    std::vector<std::uint32_t> bidiTypes_;
    std::vector<std::uint32_t> bracketTypes_;
    std::vector<std::int8_t> levels_;
    std::vector<int> visualToLogical_;
    std::vector<std::uint32_t> scripts_;
    std::vector<int> runOfChar_;
    std::vector<TextRun> logicalRuns_;
};

}  // namespace qv::sdl
