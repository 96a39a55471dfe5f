#pragma once
#include <string_view>

#include "platform/math.hpp"

namespace qv {

class GameObject;
class NotificationAndLocalizationManager;
class Scene;
class TextLabel;

// The localization manager, built into a scene only while no earlier scene of this engine has
// chosen the locale (the boot scene, or a scene opened directly with --scene). Build it first,
// so its wait for the localization settings ends before any other routine's in the same frame.
NotificationAndLocalizationManager* addLocalizationIfFirst(Scene& s);

// Gives a label its script font: the label switches to the selected locale's Noto font when it
// starts. With a `manager` (the locale is not chosen yet) the switch waits for the choice.
void addScriptFont(GameObject& o, NotificationAndLocalizationManager* manager);

// A label showing a scene text: `key` is its English text, which the scene-text catalogs
// translate, and the label takes the locale's script font.
TextLabel& addLocalizedText(GameObject& o, std::string_view key, float fontSize, Color color,
                            NotificationAndLocalizationManager* manager);

}  // namespace qv
