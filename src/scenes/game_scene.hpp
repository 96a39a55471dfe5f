#pragma once

namespace qv {
class Scene;
// The game scene: the spinning dot with its clock and songs, the spawner and its four shape
// pools, the star field with the bullet and explosion pools, the medals, the first-play
// tutorial and the fade to black at the end.
void buildGameScene(Scene& scene);
}  // namespace qv
