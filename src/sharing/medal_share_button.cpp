/*
 * Ties sharing to the button's own sprite, read afresh at each tap.
 */
#include "sharing/medal_share_button.hpp"

#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace qv {

void MedalShareButton::start() {
    if (!cam) cam = &scene().mainCamera();
    ShareButton::start();
}

bool MedalShareButton::tapAccepted() const {
    const SpriteRenderer* medal = gameObject().sprite();
    // Without a sprite the tap is refused too.
    return medal && medal->enabled();
}

}  // namespace qv
