#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdl/text/surface.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl::testing {

// Keeps log lines so tests can count what was reported.
class RecordingLog : public Log {
  public:
    std::vector<std::pair<LogLevel, std::string>> lines;
    void write(LogLevel level, std::string_view text) override {
        lines.emplace_back(level, std::string(text));
    }
};

// The smallest rectangle holding every pixel with some ink.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
};

inline InkBox inkBox(const Surface& s, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = s.width;
    InkBox box{s.width, s.height, -1, -1};
    for (int y = 0; y < s.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (s.alpha(x, y) == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Alpha-weighted mean column of the ink.
inline double inkCentreX(const Surface& s) {
    double sum = 0, weight = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            sum += static_cast<double>(s.alpha(x, y)) * x;
            weight += s.alpha(x, y);
        }
    }
    return weight > 0 ? sum / weight : -1;
}

// Where the ink of `needle` appears in `haystack` with the same alpha (within `tolerance`
// per pixel), if anywhere. Only the needle's ink box is compared, so its blank margins may
// overlap neighbouring ink.
inline std::optional<std::pair<int, int>> findInk(const Surface& haystack, const Surface& needle,
                                                  int tolerance = 2) {
    const InkBox box = inkBox(needle);
    if (box.empty()) return std::nullopt;
    const int w = box.width(), h = box.bottom - box.top + 1;
    for (int oy = 0; oy + h <= haystack.height; ++oy) {
        for (int ox = 0; ox + w <= haystack.width; ++ox) {
            bool same = true;
            for (int y = 0; y < h && same; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int a = needle.alpha(box.left + x, box.top + y);
                    const int b = haystack.alpha(ox + x, oy + y);
                    if (std::abs(a - b) > tolerance) {
                        same = false;
                        break;
                    }
                }
            }
            if (same) return std::make_pair(ox, oy);
        }
    }
    return std::nullopt;
}

// Where the needle's ink fits the haystack best, and how well: the mean alpha difference per
// pixel of the needle's ink box. Shaping places glyphs at fractional positions that round
// differently inside a longer text, so a word drawn alone matches itself in a line only nearly.
struct InkMatch {
    int x = -1, y = -1;
    double meanDifference = 255;
};

inline InkMatch bestInkMatch(const Surface& haystack, const Surface& needle) {
    InkMatch best;
    const InkBox box = inkBox(needle);
    if (box.empty()) return best;
    const int w = box.width(), h = box.bottom - box.top + 1;
    long bestSum = -1;
    for (int oy = 0; oy + h <= haystack.height; ++oy) {
        for (int ox = 0; ox + w <= haystack.width; ++ox) {
            long sum = 0;
            for (int y = 0; y < h && (bestSum < 0 || sum < bestSum); ++y) {
                for (int x = 0; x < w; ++x) {
                    sum += std::abs(needle.alpha(box.left + x, box.top + y) -
                                    haystack.alpha(ox + x, oy + y));
                }
            }
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                best = {ox, oy, static_cast<double>(sum) / (w * h)};
            }
        }
    }
    return best;
}

inline bool sameAlpha(const Surface& a, const Surface& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (std::size_t i = 3; i < a.rgba.size(); i += 4) {
        if (a.rgba[i] != b.rgba[i]) return false;
    }
    return true;
}

}  // namespace qv::sdl::testing
