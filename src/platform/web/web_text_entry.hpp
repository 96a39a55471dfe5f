#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class Input;
}

namespace qv::web {

// The page's own text field, kept over the game's focused field. A phone opens its keyboard
// only for a field of the page, and only a field of the page gets what input methods make (an
// accented letter, a letter of another script, a word composed on a phone's keyboard), which
// SDL's key events in a page do not carry. Each change the player makes there (text composed
// by an input method counts once it is committed) comes back into the game's input at the
// start of a frame as the backspaces and the text that make it, so the game's field changes
// once per change, as with a desktop's typing, and a recording replays it.
class WebTextEntry {
  public:
    // A box of the page in CSS pixels from its top-left corner.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Box&) const = default;
    };

    WebTextEntry();
    ~WebTextEntry();
    WebTextEntry(const WebTextEntry&) = delete;
    WebTextEntry& operator=(const WebTextEntry&) = delete;

    // Answers whether a tap at a point of the page (CSS pixels from its top-left corner) would
    // focus a game field: the page asks at the end of a touch, where a browser lets it open the
    // phone's keyboard, before the game's next frame has taken the tap.
    using FieldFinder = bool (*)(void* context, float x, float y);
    void setFieldFinder(FieldFinder finder, void* context) {
        finder_ = finder;
        finderContext_ = context;
    }

    // After each drawn frame: where the focused field is in CSS pixels, its text and its
    // placeholder (the page field's name for screen readers); none while no field has focus.
    void follow(const std::optional<Box>& field, std::string_view text, std::string_view label);
    // The changes the page made since the last call, into the game's input.
    void deliver(Input& input);

    // From the page: `removed` characters taken off the end, then `added` typed; `enter` ends
    // the edit.
    void changed(int removed, std::string_view added, bool enter);
    bool fieldAt(float x, float y) const { return finder_ && finder_(finderContext_, x, y); }

  private:
    struct Change {
        int removed = 0;
        std::string added;
        bool enter = false;
    };
    std::vector<Change> changes_;
    FieldFinder finder_ = nullptr;
    void* finderContext_ = nullptr;
    bool shown_ = false;
    Box box_;
    std::string text_;
};

}  // namespace qv::web
