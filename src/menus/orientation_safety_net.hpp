#pragma once
#include <optional>
#include <string_view>

#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv {

// Every scene after the boot scene is landscape-left only, and some phones come back from the
// background in another orientation or finish their own rotation a moment after the app is
// back. So the scene's carrier of this net forces landscape-left on regaining focus, and once
// more 0.1 s later through its own `rotateSafetyNet`.
//
// A carrier that reloads its own scene first would lose that second turn with the old scene, so
// the turn is owed to the carrier of the reloaded scene, which takes it over in start() and
// makes it at the same moment.
class OrientationSafetyNet {
  public:
    static void forceLandscapeLeft(Engine& engine);

    // For onApplicationFocus of a carrier. `reloadScene` empty: only the orientation is forced.
    template <class T>
    static void focusChanged(T& carrier, bool focused, std::string_view reloadScene = {}) {
        if (!focused) return;
        if (!reloadScene.empty()) {
            carrier.engine().loadScene(reloadScene);
            owed(carrier.engine()) =
                OwedTurn{reloadScene, carrier.engine().time() + double(secondTurnDelay)};
        }
        forceLandscapeLeft(carrier.engine());
        carrier.invoke(&T::rotateSafetyNet, secondTurnDelay);
    }

    // For start() of a carrier: schedules the second turn owed by the scene it replaced.
    template <class T>
    static void takeOverOwedTurn(T& carrier) {
        if (auto delay = claimOwedTurn(carrier.engine(), carrier.scene().name()))
            carrier.invoke(&T::rotateSafetyNet, *delay);
    }

    static constexpr float secondTurnDelay = 0.1f;

    // A second turn a reloaded scene still owes: which scene, and when in the engine's time.
    struct OwedTurn {
        std::string_view scene;
        double due = 0;
    };
    // Lives across the reload, in the engine; nothing is owed in a new engine.
    static std::optional<OwedTurn>& owed(Engine& engine);

  private:
    // The delay left for the owed turn of `sceneName`, if one is owed and not yet due; the owed
    // turn is cleared either way, so it is taken at most once.
    static std::optional<float> claimOwedTurn(Engine& engine, std::string_view sceneName);
};

}  // namespace qv
