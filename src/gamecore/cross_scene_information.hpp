#pragma once
#include <optional>
#include <string>

namespace qv {

class Engine;

// What the game scene hands to the home screen: the last finished game's clock text, and
// whether any game has finished in this run. Each engine keeps its own for its whole run.
class CrossSceneInformation {
  public:
    static const std::optional<std::string>& getHomeTimeText(Engine& engine) {
        return homeTimeText(engine);
    }
    static void setHomeTimeText(Engine& engine, std::string text) {
        homeTimeText(engine) = std::move(text);
    }
    static bool getFromGameScene(Engine& engine) { return fromGameScene(engine); }
    static void setFromGameScene(Engine& engine, bool from) { fromGameScene(engine) = from; }

    // No text until the first game of the run ends.
    static std::optional<std::string>& homeTimeText(Engine& engine);
    // False until then.
    static bool& fromGameScene(Engine& engine);
};

}  // namespace qv
