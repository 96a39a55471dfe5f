#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::sdl {

// Rendered text in memory: straight (not premultiplied) RGBA, 4 bytes a pixel, rows top down.
struct Surface {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint8_t alpha(int x, int y) const { return pixel(x, y)[3]; }
};

}  // namespace qv::sdl
