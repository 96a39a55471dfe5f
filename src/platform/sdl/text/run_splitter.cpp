#include "platform/sdl/text/run_splitter.hpp"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace qv::sdl {
namespace {

static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
static_assert(sizeof(FriBidiCharType) == sizeof(std::uint32_t));
static_assert(sizeof(FriBidiBracketType) == sizeof(std::uint32_t));
static_assert(sizeof(FriBidiLevel) == sizeof(std::int8_t));
static_assert(sizeof(FriBidiStrIndex) == sizeof(int));

bool isNeutralScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

// Japanese mixes kana and kanji in one word; one run keeps the font and shaping together.
hb_script_t runClass(hb_script_t script) {
    if (script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA) return HB_SCRIPT_HAN;
    return script;
}

std::array<char, 5> tagText(hb_script_t script) {
    std::array<char, 5> text{};
    hb_tag_to_string(hb_script_to_iso15924_tag(script), text.data());
    return text;
}

}  // namespace

void RunSplitter::split(std::u32string_view line, bool rightToLeft, std::vector<TextRun>& runs) {
    runs.clear();
    const auto n = static_cast<int>(line.size());
    if (n == 0) return;
    bidiTypes_.resize(n);
    bracketTypes_.resize(n);
    levels_.resize(n);
    visualToLogical_.resize(n);
    scripts_.resize(n);
    runOfChar_.resize(n);

    const auto* text = reinterpret_cast<const FriBidiChar*>(line.data());
    auto* types = reinterpret_cast<FriBidiCharType*>(bidiTypes_.data());
    auto* brackets = reinterpret_cast<FriBidiBracketType*>(bracketTypes_.data());
    auto* levels = reinterpret_cast<FriBidiLevel*>(levels_.data());
    fribidi_get_bidi_types(text, n, types);
    fribidi_get_bracket_types(text, n, types, brackets);
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    bool ok = fribidi_get_par_embedding_levels_ex(types, brackets, n, &base, levels) != 0;
    for (int i = 0; i < n; ++i) visualToLogical_[i] = i;
    // No flags: only the order of whole runs is taken from here; the shaper places marks.
    ok = ok &&
         fribidi_reorder_line(0, types, n, 0, base, levels, nullptr, visualToLogical_.data()) != 0;
    if (!ok) {
        // Cannot happen short of running out of memory; draw the line in logical order.
        const FriBidiLevel flat = FRIBIDI_IS_RTL(base) ? 1 : 0;
        std::fill(levels_.begin(), levels_.end(), flat);
        for (int i = 0; i < n; ++i) visualToLogical_[i] = FRIBIDI_IS_RTL(base) ? n - 1 - i : i;
    }

    // Scripts: spaces, digits and marks take the script of the letters around them within the
    // same level, so "12 ثانية" is not cut at the space.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (int i = 0; i < n; ++i) scripts_[i] = runClass(hb_unicode_script(unicode, line[i]));
    logicalRuns_.clear();
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && levels_[end] == levels_[start]) ++end;
        hb_script_t current = HB_SCRIPT_COMMON;
        for (int i = start; i < end; ++i) {
            if (!isNeutralScript(static_cast<hb_script_t>(scripts_[i]))) {
                current = static_cast<hb_script_t>(scripts_[i]);
                break;
            }
        }
        for (int i = start; i < end; ++i) {
            const auto script = static_cast<hb_script_t>(scripts_[i]);
            if (isNeutralScript(script)) {
                scripts_[i] = current;
            } else {
                current = script;
            }
        }
        for (int i = start; i < end;) {
            int j = i;
            while (j < end && scripts_[j] == scripts_[i]) ++j;
            TextRun run;
            run.start = static_cast<std::size_t>(i);
            run.length = static_cast<std::size_t>(j - i);
            run.rightToLeft = FRIBIDI_LEVEL_IS_RTL(levels_[i]);
            run.script = tagText(static_cast<hb_script_t>(scripts_[i]));
            for (int k = i; k < j; ++k) runOfChar_[k] = static_cast<int>(logicalRuns_.size());
            logicalRuns_.push_back(run);
            i = j;
        }
        start = end;
    }

    // Each run is one level, so its characters sit together in visual order: the runs appear
    // in the order their characters first show up in the visual map.
    int lastRun = -1;
    for (int v = 0; v < n; ++v) {
        const int run = runOfChar_[visualToLogical_[v]];
        if (run != lastRun) {
            runs.push_back(logicalRuns_[run]);
            lastRun = run;
        }
    }
}

}  // namespace qv::sdl
