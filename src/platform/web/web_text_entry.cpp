/*
 * Carries edits between the game's focused text field and a field of the page. Going out, follow()
 * sends the field's box, text and label to the page's script; coming back, the script calls the
 * exported C functions, which reach the object through `current`, and its edits wait in `changes_`
 * until deliver() turns them into key and text input.
 */
#include "platform/web/web_text_entry.hpp"

#include <emscripten.h>

#include "platform/input.hpp"

namespace qv::web {
namespace {

WebTextEntry* current = nullptr;

// The page's side is src/app/web/text_entry.js.
// clang-format off
EM_JS(void, qv_web_text_entry_show, (int x, int y, int w, int h, const char* text,
                                     const char* label), {
    if (Module.textEntry) Module.textEntry.follow(x, y, w, h, UTF8ToString(text), UTF8ToString(label));
});
EM_JS(void, qv_web_text_entry_hide, (), {
    if (Module.textEntry) Module.textEntry.hide();
});
// clang-format on

}  // namespace

WebTextEntry::WebTextEntry() {
    current = this;
}

WebTextEntry::~WebTextEntry() {
    // A newer object may have taken `current` over; it must stay reachable.
    if (current == this) current = nullptr;
}

void WebTextEntry::follow(const std::optional<Box>& field, std::string_view text,
                          std::string_view label) {
    if (!field) {
        if (shown_) qv_web_text_entry_hide();
        // Forces the next focused field to be sent, even with the same box and text.
        shown_ = false;
        return;
    }
    // Most frames change nothing: the page hears only of a move or a new text.
    if (shown_ && *field == box_ && text == text_) return;
    shown_ = true;
    box_ = *field;
    text_.assign(text);
    std::string name(label);
    qv_web_text_entry_show(box_.x, box_.y, box_.w, box_.h, text_.c_str(), name.c_str());
}

void WebTextEntry::deliver(Input& input) {
    for (const Change& c : changes_) {
        // Backspaces go before the text, or they would erase what was just added.
        for (int i = 0; i < c.removed; ++i) input.key("BackSpace");
        if (!c.added.empty()) input.text(c.added);
        if (c.enter) input.key("Return");
    }
    changes_.clear();
}

void WebTextEntry::changed(int removed, std::string_view added, bool enter) {
    changes_.push_back({removed < 0 ? 0 : removed, std::string(added), enter});
}

}  // namespace qv::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_text_changed(int removed, const char* added,
                                                         int enter) {
    if (qv::web::current) qv::web::current->changed(removed, added ? added : "", enter != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE int qv_web_field_at(float x, float y) {
    return qv::web::current && qv::web::current->fieldAt(x, y) ? 1 : 0;
}
