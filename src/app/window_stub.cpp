#include <cstdio>

#include "app/options.hpp"
#include "app/window_main.hpp"

namespace qv {

// Until the desktop front-end is linked in, the window is not available.
int runWindow(const RunOptions&) {
    std::fprintf(stderr, "quorvane: error: this build has no window; run with --headless\n");
    return 2;
}

}  // namespace qv
