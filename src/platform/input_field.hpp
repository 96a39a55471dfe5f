#pragma once
#include <string>
#include <string_view>

#include "platform/bound_call.hpp"
#include "platform/math.hpp"

namespace qv {

class GameObject;

// A one-line text entry. A tap focuses it; typed text and backspace edit it (each edit notifies
// the value listener); Enter or losing focus ends the edit (the end listener gets the text).
class InputField {
  public:
    enum class Content { Standard, IntegerNumber };
    Content content = Content::Standard;
    std::size_t characterLimit = 0;  // 0: no limit
    // Cuts typed text to characterLimit: gives the part kept. None: after that many code
    // points. A game that counts user-perceived characters (an accented letter, a flag, an
    // Indic syllable) gives its own, so a field never stops inside one.
    std::string (*cutToLimit)(std::string_view text, std::size_t limit) = nullptr;
    std::string placeholder;
    // The placeholder is a text of the scene, in the player's language: drawn in that script's
    // font asset, and from the right edge in a script read from the right.
    std::string placeholderFont = "Default";
    bool placeholderRightToLeft = false;
    Color textColor{1, 1, 1, 1};
    Color backgroundColor{0.1f, 0.12f, 0.2f, 0.9f};
    Vec2 size{4, 0.7f};
    float fontSize = 30;
    int sortingOrder = 200;

    const std::string& text() const { return text_; }
    void setText(std::string_view t);  // notifies the value listener when it changes
    // Shows a text that is already known (a stored name), as no edit of the player's.
    void setTextWithoutNotify(std::string_view t) { text_ = t; }
    void onValueChanged(BoundCall<const std::string&> listener);
    void onEndEdit(BoundCall<const std::string&> listener);

    // A disabled field is neither drawn nor focused, and ends an edit in progress.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) {
        enabled_ = on;
        if (!on) endEdit();
    }

    bool focused() const { return focused_; }
    void focus() {
        if (enabled_) focused_ = true;
    }
    // Ends the edit and tells the end listener.
    void endEdit();
    // Typed text (may be a composed string) and edit keys.
    void type(std::string_view utf8);
    void backspace();

    GameObject& gameObject() const { return *owner_; }
    void attach(GameObject* owner) { owner_ = owner; }

  private:
    GameObject* owner_ = nullptr;
    std::string text_;
    bool focused_ = false;
    bool enabled_ = true;
    BoundCall<const std::string&> valueListener_;
    BoundCall<const std::string&> endListener_;
};

}  // namespace qv
