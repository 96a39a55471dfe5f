#include "scenes/home_scene.hpp"

#include "art/pictures.hpp"
#include "layout/general_ui_scaler_and_positioner.hpp"
#include "layout/kinetic_sprite_scaler.hpp"
#include "layout/label_in_panel.hpp"
#include "layout/text_score_scaler_best.hpp"
#include "layout/text_score_scaler_time.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "menus/best_num.hpp"
#include "menus/home_medals.hpp"
#include "menus/leader_boards.hpp"
#include "menus/leaderboard_scene_button.hpp"
#include "menus/play_button.hpp"
#include "menus/sound_controller.hpp"
#include "menus/time_num.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/image.hpp"
#include "platform/scene.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/localized_text.hpp"
#include "scenes/palette.hpp"
#include "sharing/bronze_home.hpp"
#include "sharing/go_to_website.hpp"
#include "sharing/gold_home.hpp"
#include "sharing/rate.hpp"
#include "sharing/share.hpp"
#include "sharing/silver_home.hpp"

namespace qv {

namespace {

// Sprites draw by order; images (the share overlays) over every sprite; labels over both.
constexpr int panelOrder = 20, medalOrder = 40, buttonOrder = 60;
// The layout is made for a 16:9 screen (12.8 x 7.2 units) and keeps every button inside the
// 9.6 units of a 4:3 screen, so the buttons keep their round shape and their place; the
// scalers then grow or shrink them a little with the screen's width (up to 21:9).
constexpr float statsY = 0.35f;
constexpr float statsX = 3.3f;
constexpr float medalSpacing = 1.0f;
constexpr float topRowY = 2.75f, bottomRowY = -2.25f;
constexpr float cornerX = 4.2f, cornerStep = 1.15f;
constexpr float songX = 2.35f;

void addTitle(Scene& s) {
    GameObject& title = s.createObject("Title");
    title.transform().setPosition({0, 2.55f, 0});
    title.addText("Quorvane", 84, palette::text);
}

GameObject& addLabel(Scene& s, const char* name, Vec3 at, const char* text, float size,
                     Color color) {
    GameObject& o = s.createObject(name);
    o.transform().setPosition(at);
    o.addText(text, size, color);
    return o;
}

// A caption at the top of a card: low enough in it that the marks over Thai and Indic letters
// stay inside on a 4:3 screen, where the card shrinks and the caption's scaler makes it taller,
// and as wide as the card at most, however the screen narrows it.
GameObject& addCaption(Scene& s, const char* name, GameObject& card, std::string_view key,
                       NotificationAndLocalizationManager* manager) {
    GameObject& o = s.createObject(name);
    o.transform().setPosition({card.transform().position().x, statsY + 0.5f, 0});
    addLocalizedText(o, key, 30, palette::textDim, manager);
    auto& fit = o.addBehaviour<LabelInPanel>();
    fit.panel = card.handle();
    fit.widthShare = 0.9f;
    return o;
}

// A card under each time, so the numbers read over the moving stars.
GameObject& addPanel(Scene& s, float x) {
    GameObject& panel = s.createObject("StatPanel");
    panel.transform().setPosition({x, statsY + 0.05f, 0});
    panel.addSprite(pictures::panel, {3.0f, 1.9f}, palette::panel, panelOrder);
    panel.addBehaviour<kineticSpriteScaler>();
    return panel;
}

void addStats(Scene& s, NotificationAndLocalizationManager* manager) {
    GameObject& bestCard = addPanel(s, -statsX);
    GameObject& lastCard = addPanel(s, statsX);
    addCaption(s, "BestCaption", bestCard, "Best", manager).addBehaviour<textScoreScalerTime>();
    addCaption(s, "LastCaption", lastCard, "Last", manager).addBehaviour<textScoreScalerTime>();

    // The numbers take the script's font too; the best time with its outlined preset.
    GameObject& best = addLabel(s, "BestNum", {-statsX, statsY - 0.2f, 0}, "", 72, palette::text);
    best.setTag("BestText");
    best.addBehaviour<BestNum>().bestText = best.text();
    best.addBehaviour<textScoreScalerBest>();
    addScriptFont(best, manager);

    GameObject& last = addLabel(s, "TimeNum", {statsX, statsY - 0.2f, 0}, "", 72, palette::text);
    last.addBehaviour<TimeNum>().timeText = last.text();
    last.addBehaviour<textScoreScalerTime>();
    addScriptFont(last, manager);
}

// A tappable object of the interface: a collider as big as its picture and a silent click
// that starts when the button enables it. Tagged so the trace names the button a tap found.
GameObject& addTappable(Scene& s, const char* name, Vec3 at, float size) {
    GameObject& o = s.createObject(name);
    o.setTag(name);
    o.setLayer(GameLayers::get(o.scene()).ui);
    o.transform().setPosition(at);
    o.addBoxCollider({size, size});
    o.addAudio(clips::buttonClick, false);
    o.addBehaviour<kineticSpriteScaler>();
    return o;
}

// Between the two times; each stays hidden until HomeMedals finds the best time earned it, and
// each is the button that shares a picture of it.
void addMedals(Scene& s) {
    GameObject& bronze = addTappable(s, "Bronze", {-medalSpacing, statsY, 0}, 0.8f);
    GameObject& silver = addTappable(s, "Silver", {0, statsY, 0}, 0.8f);
    GameObject& gold = addTappable(s, "Gold", {medalSpacing, statsY, 0}, 0.8f);
    struct M {
        GameObject& o;
        PictureId picture;
        Color color;
    } medals[] = {{bronze, pictures::medalBronze, palette::bronze},
                  {silver, pictures::medalSilver, palette::silver},
                  {gold, pictures::medalGold, palette::gold}};
    for (const M& m : medals)
        m.o.addSprite(m.picture, {0.8f, 0.8f}, m.color, medalOrder).setEnabled(false);
    bronze.addBehaviour<bronzeHome>();
    silver.addBehaviour<silverHome>();
    gold.addBehaviour<GoldHome>();
    s.createObject("HomeMedals").addBehaviour<HomeMedals>();
}

// A round button with its picture.
template <class B>
B& addButton(Scene& s, const char* name, PictureId picture, Vec3 at, float size) {
    GameObject& o = addTappable(s, name, at, size);
    o.addSprite(picture, {size, size}, palette::text, buttonOrder);
    return o.addBehaviour<B>();
}

// The play button in the middle of the bottom row with the song and leaderboard buttons
// beside it; the row keeps room at both ends for more. The links sit in the top left corner,
// the share button in the top right one.
void addButtons(Scene& s) {
    addButton<PlayButton>(s, "PlayButton", pictures::buttonPlay, {0, -2.05f, 0}, 1.7f)
        .makeLeaderBoardsSetup = &LeaderBoardsSetup::makeDetached;
    addButton<SoundController>(s, "SongButton", pictures::buttonSong, {-songX, bottomRowY, 0},
                               1.1f);
    addButton<LeaderBoards>(s, "LeaderboardButton", pictures::buttonLeaderboard,
                            {songX, bottomRowY, 0}, 1.1f);
    // The same place: only one of the two stays, by the install's store.
    addButton<LeaderboardSceneButton>(s, "LeaderboardSceneButton", pictures::buttonLeaderboard,
                                      {songX, bottomRowY, 0}, 1.1f);
    addButton<goToWebsite>(s, "WebsiteButton", pictures::buttonWebsite, {-cornerX, topRowY, 0},
                           0.9f);
    addButton<Rate>(s, "RateButton", pictures::buttonRate, {-cornerX + cornerStep, topRowY, 0},
                    0.9f);
    addButton<Share>(s, "ShareButton", pictures::buttonShare, {cornerX, topRowY, 0}, 0.9f);
}

// What each share button puts over the screen before the picture is taken: a veil over the
// whole view, stretched to the screen's width when shown, and a line of its own above the
// times. Both stay hidden until a share.
void addShareOverlay(Scene& s, const char* imageTag, const char* textTag, const char* text,
                     Color color, NotificationAndLocalizationManager* manager) {
    GameObject& veil = s.createObject(imageTag);
    veil.setTag(imageTag);
    veil.transform().setLocalScale({12.8f, 7.2f, 1});
    Image& image = veil.addImage(palette::shareVeil, false);
    image.size = {1, 1};
    image.setEnabled(false);
    veil.addBehaviour<generalUIScalerAndPositioner>();

    // Between the title and the cards. The cards grow with the screen's width, so the line
    // takes the scaler that moves it up on wide screens (and down on narrow ones, where they
    // shrink).
    GameObject& line = s.createObject(textTag);
    line.setTag(textTag);
    line.transform().setPosition({0, 1.62f, 0});
    TextLabel& label = addLocalizedText(line, text, 34, color, manager);
    label.sortingOrder = 150;
    label.setEnabled(false);
    line.addBehaviour<textScoreScalerBest>();
    // Across the screen at most, whatever its shape; a long translation is drawn smaller.
    auto& fit = line.addBehaviour<LabelInPanel>();
    fit.panel = veil.handle();
    fit.widthShare = 0.94f;
}

void addShareOverlays(Scene& s, NotificationAndLocalizationManager* manager) {
    addShareOverlay(s, "shareOverlayImage", "mainShareOverlayText",
                    "Can you survive longer? Play Quorvane", palette::text, manager);
    addShareOverlay(s, "bronzeOverlayImage", "bronzeOverlayText",
                    "Bronze medal: I survived a minute in Quorvane", palette::bronze, manager);
    addShareOverlay(s, "silverOverlayImage", "silverOverlayText",
                    "Silver medal: I survived two minutes in Quorvane", palette::silver, manager);
    addShareOverlay(s, "goldOverlayImage", "goldOverlayText",
                    "Gold medal: I survived three minutes in Quorvane", palette::gold, manager);
}

}  // namespace

void buildHomeScene(Scene& s) {
    NotificationAndLocalizationManager* manager = addLocalizationIfFirst(s);
    separateAllLayers(s);
    addMenuStarField(s, 0.8f);
    addTitle(s);
    addStats(s, manager);
    addMedals(s);
    addButtons(s);
    addShareOverlays(s, manager);
}

}  // namespace qv
