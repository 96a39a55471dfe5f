#pragma once
#include <span>

#include "localization/localized_text_table.hpp"

namespace qv {

// Every row of the song name table: the four English song names for each of the 24 codes.
std::span<const TextRow> songNameRows();

}  // namespace qv
