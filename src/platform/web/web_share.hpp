#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/device_services.hpp"

namespace qv {
class Trace;
}

namespace qv::web {

// The browser's share sheet (the Web Share API) with the picture as a file where the browser
// can share files, as phones do; elsewhere the picture is downloaded. The answer arrives
// later and is handed to the game at the start of a frame, never from inside the browser's
// callback.
class WebShare : public ShareService {
  public:
    WebShare();
    ~WebShare() override;
    void setTrace(Trace* trace) { trace_ = trace; }

    void share(const std::filesystem::path& file, std::string_view subject, std::string_view text,
               std::function<void(Result, std::string_view target)> onDone) override;
    // Delivers the answers that came since the last call.
    void deliver();

    // Called by the page when a share it was asked for ends.
    void answered(int id, Result result, std::string_view target);

  private:
    struct Pending {
        int id;
        std::string file;
        std::function<void(Result, std::string_view)> onDone;
    };
    struct Answer {
        int id;
        Result result;
        std::string target;
    };
    Trace* trace_ = nullptr;
    int nextId_ = 1;
    std::deque<Pending> pending_;
    std::deque<Answer> answers_;
};

}  // namespace qv::web
