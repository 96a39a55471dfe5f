#pragma once
#include <deque>
#include <string>

#include "platform/share_sheet.hpp"

namespace qv {
class Input;
}

namespace qv::web {

// The browser's share sheet (the Web Share API) with the picture as a file where the browser
// can share files, as phones do; elsewhere the picture is downloaded. The player's answer
// arrives later from the page and goes into the game's input at the start of a frame (never
// from inside the browser's callback), so a recording replays it like any answer.
class WebShare : public InputAnsweredShareSheet {
  public:
    WebShare();
    ~WebShare() override;

    // Puts the answers that came since the last call into the frame's input.
    void deliver(Input& input);
    // Called by the page when the sheet it was asked for ends.
    void answered(Result result, std::string_view target);

  private:
    void opened() override;

    struct Answer {
        Result result;
        std::string target;
    };
    std::deque<Answer> answers_;
};

}  // namespace qv::web
