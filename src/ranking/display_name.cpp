#include "ranking/display_name.hpp"

#include <cstdint>

namespace qv::ranking {

std::optional<std::string> displayNameProblem(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        auto b = static_cast<unsigned char>(name[i]);
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + std::size_t(length) > name.size()) return "not valid UTF-8";
        std::uint32_t c = length == 1   ? b
                          : length == 2 ? (b & 0x1f)
                          : length == 3 ? (b & 0x0f)
                                        : (b & 0x07);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(name[i + std::size_t(k)]);
            if ((next & 0xc0) != 0x80) return "not valid UTF-8";
            c = (c << 6) | (next & 0x3f);
        }
        static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return "not valid UTF-8";
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return "contains a control character";
        ++characters;
        i += std::size_t(length);
    }
    if (characters > kMaxDisplayNameCharacters)
        return "longer than " + std::to_string(kMaxDisplayNameCharacters) + " characters";
    return std::nullopt;
}

}  // namespace qv::ranking
