#include "scenes/song_choice_scene.hpp"

#include "art/pictures.hpp"
#include "layout/general_ui_scaler_and_positioner.hpp"
#include "layout/kinetic_sprite_scaler.hpp"
#include "layout/text_score_scaler_song.hpp"
#include "localization/song_dropdown.hpp"
#include "menus/back_arrow.hpp"
#include "music/clips.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/localized_text.hpp"
#include "scenes/palette.hpp"

namespace qv {

namespace {

constexpr int buttonOrder = 60, captionOrder = 210;
// Laid out for a 16:9 screen (12.8 x 7.2 units). The list keeps its share of the screen's
// width: on a 4:3 screen it is three quarters as wide, on 21:9 a third wider. The caption keeps
// its size, so it is made to fit the narrowest list. The back arrow is round and stays so: it
// sits where the home screen's top-left button does, inside the 9.6 units of a 4:3 screen, and
// only grows or shrinks a little with the width. The heading stays clear of it on every screen.
constexpr Vec2 listSize{6.4f, 0.8f};
constexpr float listY = 0.35f;
constexpr float narrowestList = listSize.x * 0.75f;
constexpr Vec3 backArrowAt{-4.2f, 2.75f, 0};
constexpr float headingWidth = 7;

void addHeading(Scene& s, NotificationAndLocalizationManager* manager) {
    GameObject& heading = s.createObject("SongChoiceHeading");
    heading.setTag("SongChoice");
    heading.transform().setPosition({0, 2.3f, 0});
    addLocalizedText(heading, "Choose the music", 56, palette::text, manager).maxWidth =
        headingWidth;
}

void addSongList(Scene& s, NotificationAndLocalizationManager* manager) {
    // The caption shows the chosen song inside the closed list; songDropdown translates it.
    GameObject& caption = s.createObject("DropdownLabel");
    caption.setTag("dropdownLabel");
    caption.transform().setPosition({-0.3f, listY, 0});
    TextLabel& captionText = caption.addText(clips::songs[0].name, 36, palette::hex(0x171A29));
    captionText.sortingOrder = captionOrder;
    // Clear of the list's chevron on every screen.
    captionText.maxWidth = narrowestList - 1.4f;
    addScriptFont(caption, manager);
    caption.addBehaviour<textScoreScalerSong>();

    GameObject& list = s.createObject("SongDropdown");
    list.setTag("SongDropdown");
    list.setLayer(GameLayers::get(list.scene()).ui);
    list.transform().setPosition({0, listY, 0});
    Dropdown& d = list.addDropdown();
    // The songs in the order of the game scene's music sources, by their English names.
    for (ClipId song : clips::songs) d.options.emplace_back(song.name);
    d.size = listSize;
    d.captionText = &captionText;
    for (Color& tint : d.tints) tint = palette::hex(0xDDE3F5);
    list.addBoxCollider(listSize);
    list.addAudio(clips::buttonClick, false);
    list.addBehaviour<songDropdown>();
    list.addBehaviour<generalUIScalerAndPositioner>();
}

void addBackArrow(Scene& s) {
    GameObject& o = s.createObject("BackArrow");
    o.setTag("BackArrow");
    o.setLayer(GameLayers::get(o.scene()).ui);
    o.transform().setPosition(backArrowAt);
    o.addSprite(pictures::buttonBack, {1.0f, 1.0f}, palette::text, buttonOrder);
    o.addBoxCollider({1.0f, 1.0f});
    o.addAudio(clips::buttonClick, false);
    o.addBehaviour<backArrow>();
    o.addBehaviour<kineticSpriteScaler>();
    // Escape (a phone's back button) goes back as the arrow does.
    s.setBackButton(o);
}

}  // namespace

void buildSongChoiceScene(Scene& s) {
    NotificationAndLocalizationManager* manager = addLocalizationIfFirst(s);
    separateAllLayers(s);
    addMenuStarField(s, 0.8f);
    addHeading(s, manager);
    addSongList(s, manager);
    addBackArrow(s);
}

}  // namespace qv
