/*
 * Gives a label the font, material and effect for the selected locale. The locale's code picks a
 * script, whose font asset is loaded, given the material preset for the label's tag, then copied
 * to the label by name and traced. The steps hand the asset on through that script's font field,
 * so their order matters. The locale is read once at the start: it has to be selected before, and
 * a later change is not followed.
 */
#include "localization/internationalization_font_controller.hpp"

#include <string>

#include "localization/notification_and_localization_manager.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/services/log.hpp"
#include "platform/text_label.hpp"

namespace qv {

namespace {
// Arabic script reads smaller than Latin at the same size; the tutorial's labels make up for it.
constexpr float arabicTutorialSize = 20;
}  // namespace

// An object without a label stops here, so the steps that follow use gameText without checking it.
void InternationalizationFontController::start() {
    gameText = gameObject().text();
    if (!gameText) return;
    const std::string& code = NotificationAndLocalizationManager::locale(engine()).identifierCode();
    // In this order; a locale none of them names keeps the authored font.
    if (code == "ja") {
        // When the load fails, the label keeps its authored look and no trace event is written;
        // the same holds for the other scripts below.
        if (load(japaneseFont, scriptFonts::japanese)) {
            setFontStylesJapanese();
            assign(japaneseFont);
        }
    } else if (code == "ko") {
        if (load(koreanFont, scriptFonts::korean)) {
            setFontStylesKorean();
            assign(koreanFont);
        }
    } else if (code == "ar" || code == "ur") {
        // Urdu shares this branch, so it gets the right-to-left reading and the tutorial size as
        // well.
        if (load(arabicFont, scriptFonts::arabic)) {
            setFontStylesArabic();
            assign(arabicFont);
        }
    } else if (code == "hi" || code == "mr") {
        if (load(hindiFont, scriptFonts::devanagari)) {
            setFontStylesHindi();
            assign(hindiFont);
        }
    } else if (code == "bn") {
        if (load(bengaliFont, scriptFonts::bengali)) {
            setFontStylesBengali();
            assign(bengaliFont);
        }
    } else if (code == "gu") {
        if (load(gujaratiFont, scriptFonts::gujarati)) {
            setFontStylesGujarati();
            assign(gujaratiFont);
        }
    } else if (code == "kn") {
        if (load(kannadaFont, scriptFonts::kannada)) {
            setFontStylesKannada();
            assign(kannadaFont);
        }
    } else if (code == "ml") {
        if (load(malayalamFont, scriptFonts::malayalam)) {
            setFontStylesMalayalam();
            assign(malayalamFont);
        }
    } else if (code == "pa") {
        if (load(punjabiFont, scriptFonts::gurmukhi)) {
            setFontStylesPunjabi();
            assign(punjabiFont);
        }
    } else if (code == "ta") {
        if (load(tamilFont, scriptFonts::tamil)) {
            setFontStylesTamil();
            assign(tamilFont);
        }
    } else if (code == "te") {
        if (load(teluguFont, scriptFonts::telugu)) {
            setFontStylesTelugu();
            assign(teluguFont);
        }
    } else if (code == "th") {
        if (load(thaiFont, scriptFonts::thai)) {
            setFontStylesThai();
            assign(thaiFont);
        }
    } else {
        // English, French and Russian, for instance, end here: the label is left untouched and
        // just the event is written.
        traceChoice(true);
    }
}

// A miss stores null in the caller's field, so the result has to be tested before the field is
// used.
bool InternationalizationFontController::load(FontAsset*& field, const ScriptFont& script) {
    field = loadFontAsset(engine(), script.fontAsset);
    if (!field)
        engine().log().error("the font asset \"" + std::string(script.fontAsset) +
                             "\" is not packaged");
    return field != nullptr;
}

// The tag decides what is added to the script's base name: for a base "X", a "BestText" label asks
// for "X 1", a "SongChoice" label for "X 2" and others for "X" itself.
void InternationalizationFontController::applyPreset(FontAsset* font, const ScriptFont& script) {
    std::string name(script.basePreset);
    if (gameObject().compareTag("BestText"))
        name += " 1";
    else if (gameObject().compareTag("SongChoice"))
        name += " 2";
    // Without the preset the asset keeps the material it had, possibly none, and the label still
    // gets the new font.
    if (const MaterialPreset* preset = loadMaterialPreset(engine(), name))
        font->material = preset;
    else
        engine().log().error("the material preset \"" + name + "\" is not packaged");
}

// Must follow applyPreset, because it reads the material from the asset. An asset with no material
// gives an empty name and the plain effect, so neither value stays from the earlier font.
void InternationalizationFontController::assign(FontAsset* font) {
    gameText->fontName = font->name;
    gameText->material = font->material ? font->material->name : std::string();
    gameText->effect = font->material ? font->material->effect : TextEffect::Plain;
    traceChoice(false);
}

void InternationalizationFontController::traceChoice(bool authored) {
    engine()
        .trace()
        .event("font")
        .field("object", gameObject().name())
        .field("tag", gameObject().tag())
        .field("locale", NotificationAndLocalizationManager::locale(engine()).code)
        .field("font", gameText->fontName)
        .field("material", gameText->material)
        .field("size", gameText->fontSize)
        .field("right_to_left", gameText->rightToLeft)
        .field("authored", authored);
}

// Every script but Arabic: only the preset for the tag.
#define QV_PLAIN_SCRIPT(method, field, script)          \
    void InternationalizationFontController::method() { \
        applyPreset(field, script);                     \
    }
// Field and script must be the pair that start loads together: applyPreset writes through the
// field without a check, and the field of a script that was not loaded can be null.
QV_PLAIN_SCRIPT(setFontStylesJapanese, japaneseFont, scriptFonts::japanese)
QV_PLAIN_SCRIPT(setFontStylesKorean, koreanFont, scriptFonts::korean)
QV_PLAIN_SCRIPT(setFontStylesHindi, hindiFont, scriptFonts::devanagari)
QV_PLAIN_SCRIPT(setFontStylesBengali, bengaliFont, scriptFonts::bengali)
QV_PLAIN_SCRIPT(setFontStylesGujarati, gujaratiFont, scriptFonts::gujarati)
QV_PLAIN_SCRIPT(setFontStylesKannada, kannadaFont, scriptFonts::kannada)
QV_PLAIN_SCRIPT(setFontStylesMalayalam, malayalamFont, scriptFonts::malayalam)
QV_PLAIN_SCRIPT(setFontStylesPunjabi, punjabiFont, scriptFonts::gurmukhi)
QV_PLAIN_SCRIPT(setFontStylesTamil, tamilFont, scriptFonts::tamil)
QV_PLAIN_SCRIPT(setFontStylesTelugu, teluguFont, scriptFonts::telugu)
QV_PLAIN_SCRIPT(setFontStylesThai, thaiFont, scriptFonts::thai)
#undef QV_PLAIN_SCRIPT

void InternationalizationFontController::setFontStylesArabic() {
    applyPreset(arabicFont, scriptFonts::arabic);
    // Size and direction are set before start calls assign, so the trace event reports them: size
    // 20 and right to left for a "tapLeft" label.
    if (gameObject().compareTag("tapLeft") || gameObject().compareTag("tapRight"))
        gameText->fontSize = arabicTutorialSize;
    gameText->rightToLeft = true;
}

}  // namespace qv
