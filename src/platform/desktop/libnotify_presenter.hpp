#pragma once
#include <memory>
#include <string>

#include "platform/stored_reminders.hpp"

namespace qv {

// Shows a due reminder as a desktop notification through libnotify (the freedesktop
// notification service over D-Bus), with the game's name as the sending application.
class LibnotifyPresenter : public ReminderPresenter {
  public:
    explicit LibnotifyPresenter(std::string appName = "Quorvane");
    ~LibnotifyPresenter() override;
    LibnotifyPresenter(const LibnotifyPresenter&) = delete;
    LibnotifyPresenter& operator=(const LibnotifyPresenter&) = delete;

    // NoServer when no session bus or no notification server answers; the reminder then stays
    // scheduled.
    Result show(const StoredReminder& reminder) override;
    // What the notification service said about the last failure.
    const std::string& lastError() const { return lastError_; }

  private:
    struct Library;  // libnotify, opened when the first reminder is due
    std::unique_ptr<Library> library_;
    std::string appName_;
    bool initialized_ = false;
    std::string lastError_;
};

}  // namespace qv
