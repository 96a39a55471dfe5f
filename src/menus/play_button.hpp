#pragma once
#include <memory>

#include "menus/button_press.hpp"
#include "menus/networked_services_setup.hpp"

namespace qv {

// The home screen's play button. It also carries the home scene's orientation safety net, and it
// is where the networked services start when the boot scene found no internet.
class PlayButton : public ButtonPress {
  public:
    // How to make the networked services' set-up (a LeaderBoardsSetup), set by the scene.
    NetworkedServicesSetupMaker makeLeaderBoardsSetup = nullptr;
    // Made when this home screen starts the networked services; it belongs to no object.
    std::unique_ptr<NetworkedServicesSetup> leaderBoardsSetup;

    void start() override;
    void onTap() override;
    void onApplicationFocus(bool focused) override;

    void loadGame();
    void rotateSafetyNet();
};

}  // namespace qv
