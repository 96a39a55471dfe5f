/*
 * Turns the fixed list of locale codes into Locale objects and maps a system language code to a
 * position in that same list.
 */
#include "localization/available_locales.hpp"

namespace qv {

std::vector<Locale> availableLocales() {
    std::vector<Locale> list;
    list.reserve(localeCodes.size());
    for (std::string_view code : localeCodes) list.push_back({std::string(code)});
    return list;
}

int localeIndexForSystemCode(std::string_view code) {
    // A fixed position per code, as the list's order fixes it.
    static constexpr struct {
        // These numbers must follow localeCodes: moving or adding a code there means changing them
        // here.
        std::string_view code;
        int index;
    } kIndex[] = {{"ar", 0},  {"bn", 1},  {"en", 2},  {"fr", 3},  {"de", 4},  {"gu", 5},
                  {"hi", 6},  {"id", 7},  {"it", 8},  {"ja", 9},  {"kn", 10}, {"ko", 11},
                  {"ml", 12}, {"mr", 13}, {"pt", 14}, {"pa", 15}, {"ru", 16}, {"es", 17},
                  {"ta", 18}, {"te", 19}, {"th", 20}, {"tr", 21}, {"ur", 22}, {"vi", 23}};
    // "pt" gives 14, while "PT" matches nothing and gives 2.
    for (const auto& e : kIndex)
        if (e.code == code) return e.index;
    return englishIndex;
}

}  // namespace qv
