#pragma once
#include <span>
#include <string_view>

#include "localization/localized_text_table.hpp"

namespace qv {

// The reminders' English texts, the keys of the notification text table.
namespace reminderTexts {
inline constexpr std::string_view rateTitle = "Rate Us!";
inline constexpr std::string_view rateBody = "Stop!! Rate Time!";
inline constexpr std::string_view lootTitle = "Looooot!";
inline constexpr std::string_view lootBody = "You want this loot?! Then you gotta earn it!!";
}  // namespace reminderTexts

// Every row of the notification text table: the four texts above for each of the 24 codes.
std::span<const TextRow> notificationTextRows();

}  // namespace qv
