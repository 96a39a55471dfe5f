/*
 * Passes the browser's page state to the game and the game's progress back to the page. Size,
 * visibility and orientation are read afresh at each call, while visibility changes are pushed
 * through one listener kept at file scope. Calls into the page's own script first check that its
 * hook exists, so a page without it is simply not told.
 */
#include "platform/web/web_page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace qv::web {
namespace {

struct VisibilityListener {
    void (*listener)(void*, bool) = nullptr;
    void* context = nullptr;
};
VisibilityListener visibility;

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (visibility.listener) visibility.listener(visibility.context, e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

PageSize pageSize() {
    return {EM_ASM_INT({ return window.innerWidth; }), EM_ASM_INT({ return window.innerHeight; })};
}

void runFrames(void (*frame)(void*), void* context) {
    // 0 frames a second: the browser's animation frames; 0: return to the caller at once.
    emscripten_set_main_loop_arg(frame, context, 0, 0);
}

void stopFrames() {
    emscripten_cancel_main_loop();
}

bool pageHidden() {
    EmscriptenVisibilityChangeEvent status{};
    // A failed query counts as visible, so the game is not held back by an unknown state.
    if (emscripten_get_visibility_status(&status) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    return status.hidden != 0;
}

// clang-format off
EM_JS(int, qv_web_page_upright, (), {
    return Module.uprightQuery && Module.uprightQuery.matches ? 1 : 0;
});
// clang-format on

bool pageUpright() {
    return qv_web_page_upright() != 0;
}

// There is one slot: a new listener replaces the last, and a null one also unregisters the browser
// callback. `context` must stay valid until then.
void onVisibilityChange(void (*listener)(void*, bool), void* context) {
    visibility = {listener, context};
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE,
                                             listener ? visibilityChanged : nullptr);
}

void reportFirstFrame() {
    EM_ASM({
        if (Module.firstFrameDrawn) Module.firstFrameDrawn();
    });
}

void publishSceneText(const Scene& scene, std::string& buffer, std::string& lastSent) {
    buffer.clear();
    for (const auto& object : scene.objects()) {
        if (!object->activeSelf()) continue;
        const TextLabel* label = const_cast<GameObject&>(*object).text();
        if (!label || !label->enabled() || label->text.empty()) continue;
        if (!buffer.empty()) buffer += '\n';
        buffer += label->text;
    }
    // Labels "Play" and "Quit" give "Play\nQuit", sent once while unchanged; when both vanish, the
    // empty text differs and is sent too.
    if (buffer == lastSent) return;
    lastSent = buffer;
    EM_ASM(
        {
            if (Module.showSceneText) Module.showSceneText(UTF8ToString($0));
        },
        lastSent.c_str());
}

}  // namespace qv::web
