#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/camera.hpp"
#include "platform/math.hpp"
#include "platform/share_sheet.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace qv {
class Input;
class Log;
class VertexCanvas;
}  // namespace qv

namespace qv::sdl {

class LabelPainter;

// The desktop's share sheet, which a desktop does not have of its own: a small card over the
// game with the picture and three choices. "Save to Pictures" copies the picture to the user's
// pictures folder under Quorvane/ with a time-stamped name and says where (shared, to
// "Pictures"); "Open" opens it with the desktop's image viewer (indeterminate: whether it went
// anywhere from there nobody can tell); "Cancel", Escape or a tap outside the card share
// nothing. The choice goes into the game's input as a share answer, so a recording replays it.
// When the picture can be neither saved nor opened (no image viewer), the sheet's own notice
// says so and the sheet stays up. It is drawn after the frame is captured, so it is never in
// the picture.
class DesktopShareSheet : public InputAnsweredShareSheet {
  public:
    // A text of the sheet as the player reads it: translated, with the font and direction of
    // its script.
    struct Text {
        std::string text;
        std::string fontName = "Default";
        bool rightToLeft = false;
    };
    // Gives the sheet's English texts in the player's language; without one they stay English.
    using Localizer = std::function<Text(std::string_view english)>;
    // Every English text the sheet shows; "{file}" and "{folder}" stand for a path.
    static constexpr std::array<std::string_view, 7> texts = {"Share this picture",
                                                              "Save to Pictures",
                                                              "Open",
                                                              "Cancel",
                                                              "Saved to {file}",
                                                              "Could not save to {folder}",
                                                              "Could not open the picture"};

    explicit DesktopShareSheet(Log& log) : log_(log) {}
    void setLocalizer(Localizer localizer) { localizer_ = std::move(localizer); }
    ~DesktopShareSheet() override;

    // Whether the sheet is up and waiting for the player (taps and Escape go to it).
    bool showing() const { return open() && !answered_; }
    // A tap at a point of the game's screen while the sheet shows.
    void tap(Vec2 screenPoint, const Screen& screen, Input& input);
    void escape(Input& input);
    // Draws the sheet while it shows, and the line that says where a picture was saved, at the
    // top of the screen, clear of the buttons below.
    void draw(SDL_Renderer* renderer, VertexCanvas& canvas, LabelPainter& labels,
              const Screen& screen, double now);
    // Whether the image viewer started for "Open" gave up (it found nothing to show the
    // picture with); the notice says so then. Called with every drawn frame; true while the
    // viewer's opener still runs.
    bool checkViewer();
    // The notice shown last, as the player reads it (empty: none yet).
    const std::string& notice() const { return notice_.text; }
    // Before the renderer goes: its texture of the picture goes with it.
    void releaseTextures();

  private:
    struct Layout;
    Layout layoutFor(const Screen& screen) const;
    void opened() override;
    void closed() override;
    void choose(int row, Input& input);
    void save(Input& input);
    void openInViewer(Input& input);
    bool startViewer(const std::string& url);
    void say(Text text);
    Text localized(std::string_view english) const;

    Log& log_;
    bool answered_ = false;
    SDL_Texture* thumbnail_ = nullptr;
    bool thumbnailStale_ = true;
    Localizer localizer_;
    std::array<Text, 4> shown_;  // the title and the three rows, as the player reads them
    Text notice_;
    double noticeSince_ = -1;
    bool noticeNew_ = false;
    int viewer_ = -1;  // the process of the image viewer's opener while it runs
};

}  // namespace qv::sdl
