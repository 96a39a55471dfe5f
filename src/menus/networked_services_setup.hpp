#pragma once
#include <memory>

namespace qv {

class Engine;

// The start-up of the networked services as the home screen's play button sees it. The
// leaderboard folder, above the menus, provides it (LeaderBoardsSetup); the scene hands the
// button the way to make one.
class NetworkedServicesSetup {
  public:
    virtual ~NetworkedServicesSetup() = default;
    virtual void initializeLeaderboards() = 0;
};

// Makes a set-up that belongs to no scene object and reaches the platform through `engine`.
using NetworkedServicesSetupMaker = std::unique_ptr<NetworkedServicesSetup> (*)(Engine& engine);

}  // namespace qv
