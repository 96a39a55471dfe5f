#include "scenes/boot_scene.hpp"

#include "art/pictures.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "menus/dot_spin.hpp"
#include "menus/test.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/localized_text.hpp"
#include "scenes/palette.hpp"

namespace qv {

namespace {

constexpr int dotOrder = 10;

void addTitle(Scene& s, NotificationAndLocalizationManager* manager) {
    // The game's name is the same in every language.
    GameObject& title = s.createObject("Title");
    title.transform().setPosition({0, 1.45f, 0});
    title.addText("Quorvane", 112, palette::text);

    GameObject& studio = s.createObject("Studio");
    studio.transform().setPosition({0, 0.45f, 0});
    addLocalizedText(studio, "a Marrowfen game", 30, palette::textDim, manager).maxWidth = 11;
}

void addDot(Scene& s) {
    GameObject& dot = s.createObject("Dot");
    dot.transform().setPosition({0, -1.35f, 0});
    dot.addSprite(pictures::dot, {0.9f, 0.9f}, palette::dot, dotOrder);
    dot.addBehaviour<DotSpin>();
}

void addPackageId(Scene& s) {
    GameObject& id = s.createObject("PackageID");
    id.setTag("packageIDText");
    // Small, along the bottom edge: a note for testers, not part of the picture.
    id.transform().setPosition({0, -3.25f, 0});
    TextLabel& label = id.addText("", 20, palette::textDim);
    label.rich = false;
}

void addBoot(Scene& s) {
    GameObject& boot = s.createObject("Test");
    // Test plays the voice itself, half a second in.
    boot.addAudio(clips::bootVoice, true).playOnEnable = false;
    boot.addBehaviour<Test>();
    // Starts the networked services 1.1 s in, after Test has looked at the network.
    s.createObject("LeaderBoardsSetup").addBehaviour<LeaderBoardsSetup>();
}

}  // namespace

void buildBootScene(Scene& s) {
    // The launch's locale selection (and the first launch's reminders) run from here.
    NotificationAndLocalizationManager* manager = addLocalizationIfFirst(s);
    separateAllLayers(s);
    addMenuStarField(s, 0.6f);
    addTitle(s, manager);
    addDot(s);
    addPackageId(s);
    addBoot(s);
}

}  // namespace qv
