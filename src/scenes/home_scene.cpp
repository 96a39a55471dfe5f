#include "scenes/home_scene.hpp"

#include "art/pictures.hpp"
#include "menus/best_num.hpp"
#include "menus/home_medals.hpp"
#include "menus/leader_boards.hpp"
#include "menus/play_button.hpp"
#include "menus/sound_controller.hpp"
#include "menus/time_num.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/palette.hpp"

namespace qv {

namespace {

constexpr int panelOrder = 20, medalOrder = 40, buttonOrder = 60;
constexpr float statsY = 0.35f;
constexpr float statsX = 3.0f;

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

// A card under each time, so the numbers read over the moving stars.
void addPanel(Scene& s, float x) {
    GameObject& panel = s.createObject("StatPanel");
    panel.transform().setPosition({x, statsY + 0.05f, 0});
    panel.addSprite(pictures::panel, {3.0f, 1.9f}, palette::panel, panelOrder);
}

void addStats(Scene& s) {
    addPanel(s, -statsX);
    addPanel(s, statsX);
    addLabel(s, "BestCaption", {-statsX, statsY + 0.6f, 0}, "Best", 30, palette::textDim);
    addLabel(s, "LastCaption", {statsX, statsY + 0.6f, 0}, "Last", 30, palette::textDim);

    GameObject& best = addLabel(s, "BestNum", {-statsX, statsY - 0.2f, 0}, "", 72, palette::text);
    best.setTag("BestText");
    best.addBehaviour<BestNum>().bestText = best.text();

    GameObject& last = addLabel(s, "TimeNum", {statsX, statsY - 0.2f, 0}, "", 72, palette::text);
    last.addBehaviour<TimeNum>().timeText = last.text();
}

// Between the two times; each stays hidden until HomeMedals finds the best time earned it.
void addMedals(Scene& s) {
    struct M {
        const char* tag;
        PictureId picture;
        Color color;
    } medals[] = {{"Bronze", pictures::medalBronze, palette::bronze},
                  {"Silver", pictures::medalSilver, palette::silver},
                  {"Gold", pictures::medalGold, palette::gold}};
    float x = -0.95f;
    for (const M& m : medals) {
        GameObject& o = s.createObject(m.tag);
        o.setTag(m.tag);
        o.transform().setPosition({x, statsY, 0});
        o.addSprite(m.picture, {0.8f, 0.8f}, m.color, medalOrder).setEnabled(false);
        x += 0.95f;
    }
    s.createObject("HomeMedals").addBehaviour<HomeMedals>();
}

// A round button: its picture, a collider as big as the picture, and a silent click that
// starts when the button enables it.
template <class B>
B& addButton(Scene& s, const char* name, PictureId picture, Vec3 at, float size) {
    GameObject& o = s.createObject(name);
    // Tagged so the trace names the button a tap found.
    o.setTag(name);
    o.setLayer(GameLayers::get().ui);
    o.transform().setPosition(at);
    o.addSprite(picture, {size, size}, palette::text, buttonOrder);
    o.addBoxCollider({size, size});
    o.addAudio(clips::buttonClick, false);
    return o.addBehaviour<B>();
}

void addButtons(Scene& s) {
    addButton<PlayButton>(s, "PlayButton", pictures::buttonPlay, {0, -2.05f, 0}, 1.7f);
    addButton<SoundController>(s, "SongButton", pictures::buttonSong, {-3.0f, -2.25f, 0}, 1.1f);
    addButton<LeaderBoards>(s, "LeaderboardButton", pictures::buttonLeaderboard, {3.0f, -2.25f, 0},
                            1.1f);
}

}  // namespace

void buildHomeScene(Scene& s) {
    separateAllLayers(s);
    addMenuStarField(s, 0.8f);
    addTitle(s);
    addStats(s);
    addMedals(s);
    addButtons(s);
}

}  // namespace qv
