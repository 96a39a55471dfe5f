#pragma once
#include "localization/script_fonts.hpp"
#include "platform/behaviour.hpp"

namespace qv {

class TextLabel;

// Switches its label, when it starts, to the Noto font of the selected locale's script and to
// the preset its tag asks for ("BestText" preset 1, "SongChoice" preset 2, others the base);
// Arabic-script labels also read right to left, and the tutorial's two labels get size 20 there.
// Latin and Cyrillic locales keep the font the label was authored with.
class InternationalizationFontController : public Behaviour {
  public:
    TextLabel* gameText = nullptr;
    // One asset per script; the one the locale needs is loaded by name at start.
    FontAsset* arabicFont = nullptr;
    FontAsset* japaneseFont = nullptr;
    FontAsset* koreanFont = nullptr;
    FontAsset* hindiFont = nullptr;
    FontAsset* bengaliFont = nullptr;
    FontAsset* teluguFont = nullptr;
    FontAsset* tamilFont = nullptr;
    FontAsset* kannadaFont = nullptr;
    FontAsset* gujaratiFont = nullptr;
    FontAsset* punjabiFont = nullptr;
    FontAsset* malayalamFont = nullptr;
    FontAsset* thaiFont = nullptr;

    void start() override;

    void setFontStylesJapanese();
    void setFontStylesKorean();
    void setFontStylesArabic();
    void setFontStylesHindi();
    void setFontStylesBengali();
    void setFontStylesGujarati();
    void setFontStylesKannada();
    void setFontStylesMalayalam();
    void setFontStylesPunjabi();
    void setFontStylesTamil();
    void setFontStylesTelugu();
    void setFontStylesThai();

  private:
    // Loads the script's asset into `field`; false (logged) when it is not packaged.
    bool load(FontAsset*& field, const ScriptFont& script);
    // Makes the preset for this label's tag the asset's current material.
    void applyPreset(FontAsset* font, const ScriptFont& script);
    void assign(FontAsset* font);
    // The `font` trace event; `authored` when the label keeps the font it was made with.
    void traceChoice(bool authored);
};

}  // namespace qv
