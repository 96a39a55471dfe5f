#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_services.hpp"

namespace qv {

class Trace;

// A share sheet that the player answers through the frame's inputs (the window's own sheet,
// a script's `share` line, a replay): it stays open from share() until an answer arrives. An
// answer that comes while no sheet is open waits for the next one, so a script may answer
// ahead. Opening and completing are traced (`share_sheet`, `share`).
class InputAnsweredShareSheet : public ShareService {
  public:
    void setTrace(Trace* trace) { trace_ = trace; }
    void share(const std::filesystem::path& file, std::string_view subject, std::string_view text,
               std::function<void(Result, std::string_view)> onDone) override;
    void answer(Result result, std::string_view target) override;
    bool open() const override { return open_; }
    const std::filesystem::path& file() const { return file_; }
    // Every file handed to a sheet, in order.
    std::vector<std::string> files;

  protected:
    // The sheet went up (`file()` is its picture) or came down.
    virtual void opened() {}
    virtual void closed() {}

  private:
    void complete(Result result, std::string_view target);

    Trace* trace_ = nullptr;
    bool open_ = false;
    std::filesystem::path file_;
    std::function<void(Result, std::string_view)> onDone_;
    struct Answer {
        Result result;
        std::string target;
    };
    std::vector<Answer> early_;
};

}  // namespace qv
