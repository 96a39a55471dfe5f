#pragma once
// Small pieces of a game scene for the behaviour tests: each test scene builds only the pieces
// its behaviour looks up. Scene builders are plain functions, so what varies between tests is
// read from `sceneOptions` (set before the scene is opened).
#include <string>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv {
class DotAndTimeController;
}

namespace qv::testing {

struct SceneOptions {
    int songs = 4;  // audio sources on the dot, one per song
    Vec3 toucherStart{50, 50, 0};
};
inline SceneOptions sceneOptions;

// The dot, tagged "centerdot", with its clock label (an object of its own, reading "start" until
// the clock runs), a sprite, a trigger, one disabled source per song and the hit effect.
DotAndTimeController& addDot(Scene& scene);
// The three medal objects with hidden sprites and their sounds.
void addMedals(Scene& scene);
// The fade: a full-screen image and the game-over sound.
void addFade(Scene& scene);
// An object that ends the game when moved onto the dot; parked far away until then. The
// tutorial square is destroyed on its way back to the pool, so it needs no shape behaviour.
GameObject& addToucher(Scene& scene, Vec3 at, std::string_view tag = "HowToPlaySquare");

void hitEffectTemplate(GameObject& object);
void emptyScene(Scene& scene);

// The first trace line of this event, or empty.
std::string firstLine(const std::vector<std::string>& lines);
// Whether a trace line holds `"key":value` (value given as JSON text, e.g. "true", "\"60\"").
bool hasField(std::string_view line, std::string_view key, std::string_view value);
// A text as a JSON string value, for hasField.
std::string quoted(std::string_view text);

}  // namespace qv::testing
