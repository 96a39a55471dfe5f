#include "scenes/leaderboard_scene.hpp"

#include <string>

#include "art/pictures.hpp"
#include "layout/input_field_scaler.hpp"
#include "layout/input_name_scaler.hpp"
#include "layout/kinetic_sprite_scaler.hpp"
#include "layout/label_in_panel.hpp"
#include "layout/static_sprite_scaler_and_positioner.hpp"
#include "layout/text_page_scaler.hpp"
#include "layout/text_percentile_scaler.hpp"
#include "layout/text_score_scaler_leaderboards_rank.hpp"
#include "layout/text_score_scaler_leaderboards_score.hpp"
#include "leaderboard/display_name_input.hpp"
#include "leaderboard/input_page.hpp"
#include "leaderboard/leader_board_controller_non_google_play.hpp"
#include "localization/script_fonts.hpp"
#include "menus/back_arrow_leaderboards.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/localization_settings.hpp"
#include "ranking/display_name.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/localized_text.hpp"
#include "scenes/palette.hpp"

namespace qv {

namespace {

constexpr int panelOrder = 20, buttonOrder = 60;
// Laid out for a 5:3 screen (12 units wide), the shape the label scalers take as their
// reference; from 4:3 to 21:9 they move the rank and name columns outward and the score column
// inward (or the other way on narrow screens), which these places leave room for. From the top:
// the title beside the back arrow, the column captions under the arrow (the arrow's lowest
// point is 2.42 on a 21:9 screen, where it is largest) and over the panel's top edge, then the
// rows 0.6 units apart inside the panel.
constexpr float captionsY = 2.16f, panelTop = 1.9f;
constexpr float firstRowY = 1.57f, rowStep = 0.6f;
// Under the last row, with room below it for the row's descenders.
constexpr float panelBottom = firstRowY - 4 * rowStep - 0.35f;
constexpr float rankX = -4.2f, nameX = -3.0f, scoreX = 3.9f;
constexpr float fieldCaptionsY = -1.48f, fieldsY = -2.06f, notesY = -2.88f;
constexpr float rowFont = 40;
constexpr Vec2 nameFieldSize{4.4f, 0.62f}, pageFieldSize{1.3f, 0.62f};

// The locale's manager while this scene builds (null when an earlier scene chose the locale);
// a label with a text of the scene's own shows it in the player's language.
struct Build {
    Scene& s;
    NotificationAndLocalizationManager* manager;
};

GameObject& addLabel(Build& b, const char* name, std::string_view tag, Vec3 at,
                     std::string_view text, float size, Color color, TextAlign align, bool rich) {
    GameObject& o = b.s.createObject(name);
    if (!tag.empty()) o.setTag(tag);
    o.transform().setPosition(at);
    // Labels the screen fills itself start empty and are not the scene's texts.
    TextLabel& label = text.empty() ? o.addText(text, size, color)
                                    : addLocalizedText(o, text, size, color, b.manager);
    label.align = align;
    label.rich = rich;
    return o;
}

// A text the scene sets itself (a placeholder), in the locale already chosen; English when none
// is yet (a scene opened directly).
std::string sceneText(Scene& s, std::string_view english) {
    LocalizationSettings* texts = s.engine().services().localization;
    if (!texts || texts->selectedLocale().empty()) return std::string(english);
    return texts->translate(english);
}

// A placeholder in the locale already chosen is drawn in its script's font.
void placeholderInScriptFont(Scene& s, InputField& field) {
    LocalizationSettings* texts = s.engine().services().localization;
    if (!texts) return;
    const std::string& code = texts->selectedLocale().code;
    if (const ScriptFont* font = scriptFontForLocale(code)) field.placeholderFont = font->fontAsset;
    field.placeholderRightToLeft = readsRightToLeft(code);
}

// "rank1" to "rank5" and so on: the tags the screen finds its row labels by.
std::string rowTag(const char* column, int row) {
    std::string tag(column);
    tag += char('1' + row);
    return tag;
}

void addTitle(Build& b) {
    // Between the back arrow and the right edge of a 4:3 screen.
    addLabel(b, "Title", {}, {0, 2.95f, 0}, "Leaderboard", 60, palette::text, TextAlign::Center,
             true)
        .text()
        ->maxWidth = 7.0f;
    // The captions move with their columns; the name column moves as the rank column does, so
    // the two keep their distance on narrow screens too. Each caption keeps to its column: the
    // rank's to the gap before the names, the name's to the space before the score caption.
    GameObject& rank = addLabel(b, "RankCaption", {}, {rankX, captionsY, 0}, "Rank", 24,
                                palette::textDim, TextAlign::Center, true);
    rank.text()->maxWidth = 1.6f;
    rank.addBehaviour<textScoreScalerLeaderboardsRank>();
    GameObject& name = addLabel(b, "NameCaption", {}, {nameX, captionsY, 0}, "Name", 24,
                                palette::textDim, TextAlign::Left, true);
    name.text()->maxWidth = 3.2f;
    name.addBehaviour<textScoreScalerLeaderboardsRank>();
    GameObject& score = addLabel(b, "ScoreCaption", {}, {scoreX, captionsY, 0}, "Best time", 24,
                                 palette::textDim, TextAlign::Right, true);
    score.text()->maxWidth = 3.2f;
    score.addBehaviour<textScoreScalerLeaderboardsScore>();
}

// Five rows of three labels; the screen fills them and paints them yellow or red.
void addRows(Build& b) {
    Scene& s = b.s;
    GameObject& panel = s.createObject("RowsPanel");
    panel.transform().setPosition({0, (panelTop + panelBottom) / 2, 0});
    // 11.6 units on a 16:9 screen: still round the rows once its scaler narrows it to 4:3.
    panel.addSprite(pictures::panel, {11.6f, panelTop - panelBottom}, palette::panel, panelOrder);
    panel.addBehaviour<staticSpriteScalerAndPositioner>();
    const Color yellow = LeaderBoardControllerNonGooglePlay::yellow;
    for (int i = 0; i < LeaderBoardControllerNonGooglePlay::rowsPerPage; ++i) {
        float y = firstRowY - float(i) * rowStep;
        addLabel(b, "Rank", rowTag("rank", i), {rankX, y, 0}, "", rowFont, yellow,
                 TextAlign::Center, false)
            .addBehaviour<textScoreScalerLeaderboardsRank>();
        // The name column moves across with the rank column; the name scaler's vertical rule
        // would pull each name off its row (by a third of a row at 21:9).
        addLabel(b, "Name", rowTag("name", i), {nameX, y, 0}, "", rowFont, yellow, TextAlign::Left,
                 true)
            .addBehaviour<textScoreScalerLeaderboardsRank>();
        addLabel(b, "Score", rowTag("score", i), {scoreX, y, 0}, "", rowFont, yellow,
                 TextAlign::Right, false)
            .addBehaviour<textScoreScalerLeaderboardsScore>();
    }
    // Says why a page is empty; the screen shows it only then, and sets its text itself. In
    // the script's font, and across the panel at most, however the screen narrows it.
    GameObject& empty =
        addLabel(b, "EmptyLeaderboard", "emptyLeaderboard", {0, firstRowY - 2 * rowStep, 0}, "", 32,
                 palette::textDim, TextAlign::Center, true);
    empty.text()->setEnabled(false);
    addScriptFont(empty, b.manager);
    auto& fit = empty.addBehaviour<LabelInPanel>();
    fit.panel = panel.handle();
    fit.widthShare = 0.92f;
}

// The name field and its caption, the device's top percent and the top-100 note: hidden until
// the screen finds the device's own row.
void addDevicesElements(Build& b) {
    Scene& s = b.s;
    GameObject& caption =
        addLabel(b, "PlaceholderName", "placeholderName", {-1.55f, fieldCaptionsY, 0}, "Your name",
                 28, palette::textDim, TextAlign::Center, true);
    caption.text()->setEnabled(false);
    caption.addBehaviour<textPercentileScaler>();

    GameObject& entry = s.createObject("NameEntry");
    entry.setTag("nameEntry");
    entry.setLayer(GameLayers::get(entry.scene()).ui);
    entry.transform().setPosition({-1.55f, fieldsY, 0});
    Image& background = entry.addImage({1, 1, 1, 1}, false);
    // A little inside the field's rounded edge, so no square corner shows past it.
    background.size = {nameFieldSize.x - 0.12f, nameFieldSize.y - 0.12f};
    background.setEnabled(false);
    InputField& field = entry.addInputField();
    field.size = nameFieldSize;
    field.placeholder = sceneText(s, "Type your name");
    placeholderInScriptFont(s, field);
    // The service's own limit, counted the same way: whole user-perceived characters, so a
    // name is never cut inside one (an Indic syllable, an accented letter, a flag).
    field.characterLimit = ranking::kMaxDisplayNameCharacters;
    field.cutToLimit = &ranking::firstCharacters;
    field.fontSize = 28;
    // The background image shows through: it carries the colour of the service's answer.
    field.backgroundColor = {0, 0, 0, 0};
    field.textColor = {0.09f, 0.1f, 0.16f, 1};
    field.setEnabled(false);
    entry.addBoxCollider(nameFieldSize).setEnabled(false);
    entry.addBehaviour<displayNameInput>();
    entry.addBehaviour<inputNameScaler>();

    // The screen writes the percent into the label itself; it takes the script's font. The two
    // notes share the width of a 4:3 screen, the percent the left part of it.
    GameObject& percentile = addLabel(b, "Percentile", "percentile", {-2.4f, notesY, 0}, "", 32,
                                      palette::gold, TextAlign::Center, true);
    percentile.text()->setEnabled(false);
    percentile.text()->maxWidth = 3.6f;
    addScriptFont(percentile, b.manager);
    percentile.addBehaviour<textPercentileScaler>();
    GameObject& top = addLabel(b, "Top100", "100!", {2.0f, notesY, 0}, "You're in the top 100!", 32,
                               palette::gold, TextAlign::Center, true);
    top.text()->setEnabled(false);
    top.text()->maxWidth = 4.4f;
    top.addBehaviour<textPercentileScaler>();
}

void addPageField(Build& b) {
    Scene& s = b.s;
    addLabel(b, "PageCaption", {}, {2.6f, fieldsY, 0}, "Page", 28, palette::textDim,
             TextAlign::Right, true)
        .addBehaviour<textPageScaler>();
    GameObject& page = s.createObject("PageInput");
    page.setTag("pageInput");
    page.setLayer(GameLayers::get(page.scene()).ui);
    page.transform().setPosition({3.6f, fieldsY, 0});
    InputField& field = page.addInputField();
    field.size = pageFieldSize;
    field.content = InputField::Content::IntegerNumber;
    // Room for any 32-bit number and one more digit; a longer text is no page.
    field.characterLimit = 12;
    // The first page, as a hint of what goes in. (Built from a character: GCC 12 warns wrongly
    // about assigning a one-letter literal here.)
    field.placeholder = std::string(1, '1');
    field.fontSize = 28;
    page.addBoxCollider(pageFieldSize);
    page.addBehaviour<inputPage>();
    page.addBehaviour<inputFieldScaler>();
}

void addBackArrow(Scene& s) {
    GameObject& o = s.createObject("BackArrow");
    o.setTag("BackArrow");
    o.setLayer(GameLayers::get(o.scene()).ui);
    // The home screen's corner buttons' place, on screen from 4:3 on.
    o.transform().setPosition({-4.2f, 2.95f, 0});
    o.addSprite(pictures::buttonBack, {0.9f, 0.9f}, palette::text, buttonOrder);
    o.addBoxCollider({0.9f, 0.9f});
    o.addAudio(clips::buttonClick, false);
    o.addBehaviour<backArrowLeaderboards>();
    o.addBehaviour<kineticSpriteScaler>();
    // Escape (a phone's back button) goes back as the arrow does.
    s.setBackButton(o);
}

}  // namespace

void buildLeaderboardScene(Scene& s) {
    Build b{s, addLocalizationIfFirst(s)};
    separateAllLayers(s);
    addMenuStarField(s, 0.5f);
    addTitle(b);
    addRows(b);
    addDevicesElements(b);
    addPageField(b);
    addBackArrow(s);
    s.createObject("LeaderboardController").addBehaviour<LeaderBoardControllerNonGooglePlay>();
}

}  // namespace qv
