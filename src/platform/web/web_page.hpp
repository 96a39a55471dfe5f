#pragma once
#include <string>

namespace qv {
class Scene;
}

namespace qv::web {

// The page's size in CSS pixels, which the canvas fills.
struct PageSize {
    int width = 0, height = 0;
};
PageSize pageSize();

// Hands the frame loop to the browser: `frame(context)` runs at every animation frame (the
// display's rate) from now on, until stopFrames.
void runFrames(void (*frame)(void* context), void* context);
void stopFrames();

// Whether the page is hidden (another tab, the browser in the background, the phone locked).
bool pageHidden();
// Whether the page is held upright on a phone: it shows its note to turn the phone sideways
// (index.html), and the game waits behind it as in the background.
bool pageUpright();
// Calls `listener(context, hidden)` at once whenever the page is hidden or shown again.
void onVisibilityChange(void (*listener)(void* context, bool hidden), void* context);

// Tells the page the game has drawn its first frame (the page keeps the time, for measuring
// how long a start takes, and takes its loading message away).
void reportFirstFrame();

// The texts the scene shows, for the page's element beside the canvas that screen readers and
// browser tools can read (the canvas itself has no text). Sends only what changed; `buffer`
// keeps its capacity between calls.
void publishSceneText(const Scene& scene, std::string& buffer, std::string& lastSent);

}  // namespace qv::web
