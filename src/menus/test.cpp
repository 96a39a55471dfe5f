#include "menus/test.hpp"

#include "gamecore/one_time_event.hpp"
#include "gamecore/preference_keys.hpp"
#include "gamecore/scene_names.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"

namespace qv {

namespace {
struct BootValues {
    std::string installer;
    bool kickoffNetworkedServices = false;
};
}  // namespace

std::string& Test::installer(Engine& engine) {
    return engine.context().get<BootValues>().installer;
}

bool& Test::kickoffNetworkedServices(Engine& engine) {
    return engine.context().get<BootValues>().kickoffNetworkedServices;
}

void Test::start() {
    Services& services = engine().services();
    sendOneTimeEvent(engine(), prefs::newInstall);
    services.display->setTargetFrameRate(targetFrameRate);
    services.display->setNeverSleep(true);
    const std::string& from = installer(engine()) = services.device->installer;

    // Google Play and Apple installs keep the label empty; anything else (another store, a
    // side-load with no installer at all) shows where the game came from.
    if (from != googlePlay && from.find("Apple") == std::string::npos) {
        if (GameObject* label = scene().findWithTag("packageIDText"))
            if (TextLabel* text = label->text()) text->text = from;
    }

    invoke(&Test::playVoice, voiceDelay);
    invoke(&Test::loadHome, homeDelay);

    // Mobile data or a local network both count; nothing sets the flag back.
    if (services.device->internetReachable) kickoffNetworkedServices(engine()) = true;
}

void Test::playVoice() {
    if (AudioSource* voice = gameObject().audio()) voice->play();
}

void Test::loadHome() {
    engine().loadScene(scenes::home);
}

}  // namespace qv
