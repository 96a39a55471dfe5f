#pragma once
#include <string_view>

#include "menus/button_press.hpp"
#include "platform/device_services.hpp"
#include "platform/routine.hpp"

namespace qv {

class GameObject;
class TextLabel;

// What tells the four share buttons apart: their overlay's tags and their one-time event.
struct ShareButtonSetup {
    const char* overlayImageTag;
    const char* overlayTextTag;
    std::string_view firstShareKey;
};

// The family of the home screen's share buttons (`Share` and the three medal buttons). A tap
// presses the button; 0.2 s later the button's overlay (a full-width image and its own text)
// goes on screen, the frame is captured with it at the end of that frame into
// sharedGameImg.png in the cache folder, and the share sheet opens with the file. When the
// sheet reports, the overlay goes again, and the first report that is not "not shared" sends
// the button's one-time event.
//
// While a share of any of the four is under way, or any share sheet is open, a tap does
// nothing: a second capture would overwrite the file the sheet is sharing. A capture that fails
// takes the overlay off again (the capture has logged which file it could not write).
class ShareButton : public ButtonPress {
  public:
    static constexpr std::string_view fileName = "sharedGameImg.png";

    GameObject* shareOverlayImage = nullptr;
    GameObject* shareTextObject = nullptr;
    TextLabel* shareText = nullptr;

    void start() override;
    void onTap() override;

    // Shows the overlay, scaled to the width of the screen, and starts the capture routine.
    void LoadGameImageAndShare();
    // Waits for the end of the frame, captures it and opens the share sheet with the file.
    Routine finishShareMethod();
    void onShareCompleted(ShareService::Result result);

  protected:
    explicit ShareButton(const ShareButtonSetup& setup) : setup_(setup) {}
    // Whether a tap counts (the medal buttons only while their medal is shown).
    virtual bool tapAccepted() const { return true; }
    // Schedules the button's delayed action, 0.2 s after the tap.
    virtual void scheduleAction();

  private:
    bool shareUnderWay() const;
    void showOverlay(bool on);
    void captured(bool ok);

    const ShareButtonSetup& setup_;
    bool sharing_ = false;
};

}  // namespace qv
