#pragma once
#include <optional>
#include <string>

namespace qv {

// What the game scene hands to the home screen: the last finished game's clock text, and
// whether any game has finished in this process. Lives for the whole process.
class CrossSceneInformation {
  public:
    static const std::optional<std::string>& getHomeTimeText() { return homeTimeText; }
    static void setHomeTimeText(std::string text) { homeTimeText = std::move(text); }
    static bool getFromGameScene() { return fromGameScene; }
    static void setFromGameScene(bool from) { fromGameScene = from; }

    // No text until the first game of the process ends.
    static std::optional<std::string> homeTimeText;
    static bool fromGameScene;
};

}  // namespace qv
