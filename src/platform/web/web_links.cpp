#include "platform/web/web_links.hpp"

#include <emscripten.h>

#include <string>

#include "platform/services/log.hpp"
#include "platform/trace.hpp"

namespace qv::web {

void WebLinks::open(std::string_view url) {
    if (trace_) trace_->event("link").field("url", url);
    std::string text(url);
    if (text.rfind("https://", 0) != 0 && text.rfind("http://", 0) != 0) {
        log_.warning("not a web address, not opened: " + text);
        return;
    }
    // With noopener the browser tells nothing back (window.open answers null), as SDL's
    // desktop handler tells nothing either.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, text.c_str());
}

}  // namespace qv::web
