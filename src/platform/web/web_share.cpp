#include "platform/web/web_share.hpp"

#include <emscripten.h>

#include "platform/input.hpp"

namespace qv::web {
namespace {

WebShare* current = nullptr;

}  // namespace

WebShare::WebShare() {
    current = this;
}

WebShare::~WebShare() {
    if (current == this) current = nullptr;
}

void WebShare::opened() {
    std::string path = file().string();
    // The page reads the picture out of the game's files and answers through
    // qv_web_share_answered (src/app/web/loader.js).
    EM_ASM({ Module.sharePicture(UTF8ToString($0)); }, path.c_str());
}

void WebShare::answered(Result result, std::string_view target) {
    answers_.push_back({result, std::string(target)});
}

void WebShare::deliver(Input& input) {
    while (!answers_.empty()) {
        input.shareAnswer(shareResultName(answers_.front().result), answers_.front().target);
        answers_.pop_front();
    }
}

}  // namespace qv::web

// result: 1 shared, 0 not shared (the player closed the sheet), -1 unknown (a download, whose
// outcome the page cannot see).
extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_share_answered(int result, const char* target) {
    using Result = qv::ShareService::Result;
    if (!qv::web::current) return;
    Result r = result > 0 ? Result::Shared : result == 0 ? Result::NotShared : Result::Unknown;
    qv::web::current->answered(r, target ? target : "");
}
