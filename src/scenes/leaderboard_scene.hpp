#pragma once

namespace qv {
class Scene;
// The game's own leaderboard: five rows of rank, name and best time, the device's top percent
// and the top-100 note, the name field, the page field and the back arrow home.
void buildLeaderboardScene(Scene& scene);
}  // namespace qv
