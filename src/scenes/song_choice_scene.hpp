#pragma once

namespace qv {
class Scene;
// The song choice: a heading, the list of the four songs with its caption, and the back arrow
// home.
void buildSongChoiceScene(Scene& scene);
}  // namespace qv
