#include "platform/share_sheet.hpp"

#include "platform/trace.hpp"

namespace qv {

void InputAnsweredShareSheet::share(const std::filesystem::path& file, std::string_view,
                                    std::string_view,
                                    std::function<void(Result, std::string_view)> onDone) {
    // One sheet at a time: a new one replaces an open one, which hears that nothing was shared
    // rather than nothing at all.
    if (open_) complete(Result::NotShared, {});
    files.push_back(file.string());
    open_ = true;
    file_ = file;
    onDone_ = std::move(onDone);
    if (trace_) trace_->event("share_sheet").field("file", file.filename().string());
    opened();
    if (!early_.empty()) {
        Answer a = std::move(early_.front());
        early_.erase(early_.begin());
        complete(a.result, a.target);
    }
}

void InputAnsweredShareSheet::answer(Result result, std::string_view target) {
    if (!open_) {
        early_.push_back({result, std::string(target)});
        return;
    }
    complete(result, target);
}

void InputAnsweredShareSheet::complete(Result result, std::string_view target) {
    open_ = false;
    closed();
    if (trace_) {
        TraceEvent e = trace_->event("share");
        e.field("file", file_.filename().string()).field("result", shareResultName(result));
        if (target.empty())
            e.null("target");
        else
            e.field("target", target);
    }
    // The game hears the result after the trace line, so its events follow it.
    auto done = std::move(onDone_);
    onDone_ = nullptr;
    if (done) done(result, target);
}

}  // namespace qv
