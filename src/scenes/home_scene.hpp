#pragma once

namespace qv {
class Scene;
// The home screen: the best and last times with the medals the best has earned, the play button,
// the song button and, on Google Play installs, the leaderboard button.
void buildHomeScene(Scene& scene);
}  // namespace qv
