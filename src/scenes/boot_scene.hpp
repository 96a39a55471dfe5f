#pragma once

namespace qv {
class Scene;
// The first scene of the app: the game's name over the star field and the spinning dot, the
// voice clip, and the installer's name for installs from neither Google Play nor Apple. It
// hands over to the home screen after 9 s.
void buildBootScene(Scene& scene);
}  // namespace qv
