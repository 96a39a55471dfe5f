#include "platform/web/web_share.hpp"

#include <emscripten.h>

#include "platform/trace.hpp"

namespace qv::web {
namespace {

WebShare* current = nullptr;

const char* resultName(ShareService::Result r) {
    return r == ShareService::Result::Shared      ? "shared"
           : r == ShareService::Result::NotShared ? "not_shared"
                                                  : "unknown";
}

}  // namespace

WebShare::WebShare() {
    current = this;
}

WebShare::~WebShare() {
    if (current == this) current = nullptr;
}

void WebShare::share(const std::filesystem::path& file, std::string_view subject,
                     std::string_view text, std::function<void(Result, std::string_view)> onDone) {
    int id = nextId_++;
    pending_.push_back({id, file.filename().string(), std::move(onDone)});
    std::string path = file.string(), title(subject), body(text);
    // The page reads the picture out of the game's files and answers through
    // qv_web_share_answered (web/loader.js).
    EM_ASM({ Module.sharePicture($0, UTF8ToString($1), UTF8ToString($2), UTF8ToString($3)); }, id,
           path.c_str(), title.c_str(), body.c_str());
}

void WebShare::answered(int id, Result result, std::string_view target) {
    answers_.push_back({id, result, std::string(target)});
}

void WebShare::deliver() {
    while (!answers_.empty()) {
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id != a.id) continue;
            Pending p = std::move(*it);
            pending_.erase(it);
            if (trace_) {
                trace_->event("share")
                    .field("file", p.file)
                    .field("result", resultName(a.result))
                    .field("target", a.target);
            }
            if (p.onDone) p.onDone(a.result, a.target);
            break;
        }
    }
}

}  // namespace qv::web

// result: 1 shared, 0 not shared (the player closed the sheet), -1 unknown (a download, whose
// outcome the page cannot see).
extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_share_answered(int id, int result, const char* target) {
    using Result = qv::ShareService::Result;
    if (!qv::web::current) return;
    Result r = result > 0 ? Result::Shared : result == 0 ? Result::NotShared : Result::Unknown;
    qv::web::current->answered(id, r, target ? target : "");
}
