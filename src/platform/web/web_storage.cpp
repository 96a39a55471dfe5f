#include "platform/web/web_storage.hpp"

#include <emscripten.h>

namespace qv::web {

void persistSavedData() {
    // The page's loader owns the IndexedDB folder and the queue of writes (web/loader.js).
    EM_ASM({
        if (Module.persistSavedData) Module.persistSavedData();
    });
}

}  // namespace qv::web
