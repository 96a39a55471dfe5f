#pragma once

#include <string>

namespace qv::sdl {

// A font face on disk as fontconfig resolved it.
struct FontFile {
    std::string path;
    int faceIndex = 0;
    std::string family;  // the family fontconfig reports for this face
    bool operator==(const FontFile&) const = default;
};

}  // namespace qv::sdl
