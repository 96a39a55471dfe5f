// Desktop notifications through the freedesktop notification service. The test script runs
// this program twice: inside a D-Bus session with a notification server (dunst), and with no
// session bus at all.
#include "platform/desktop/libnotify_presenter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/services/local_time.hpp"
#include "platform/services/log.hpp"
#include "platform/services/reminder_store.hpp"

namespace qv {
namespace {

bool serverExpected() {
    const char* v = std::getenv("QV_NOTIFICATION_SERVER");
    return v && std::string(v) == "1";
}

class LibnotifyTest : public ::testing::Test {
  protected:
    void schedule(const char* title, std::int64_t fires) {
        NotificationService::Notification n;
        n.title = title;
        n.body = "Tu veux ce butin?! Alors tu dois le gagner !!";
        n.largeIcon = "icon_large";
        n.fireUnixSeconds = fires;
        n.fireTime = localMoment(fires).iso8601;
        ASSERT_TRUE(reminders.schedule(n, "default_channel"));
    }
    Trace trace;
    MemoryLog log;
    std::unique_ptr<ReminderStore> store = ReminderStore::open(std::nullopt, log);
    LibnotifyPresenter presenter{"Quorvane test"};
    StoredReminders reminders{*store, presenter, trace, log};
};

TEST_F(LibnotifyTest, ShowsDueRemindersOnceOrKeepsThemWhenNoServerAnswers) {
    schedule("Butin!", 1000);
    schedule("Later", 4000000000);
    int shown = reminders.showDue(2000);
    if (serverExpected()) {
        EXPECT_EQ(shown, 1) << presenter.lastError();
        EXPECT_EQ(store->reminders()[0].state, "shown");
        EXPECT_EQ(reminders.showDue(3000), 0);
        EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    } else {
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(presenter.lastError().empty());
        EXPECT_EQ(store->reminders()[0].state, "scheduled");
        EXPECT_EQ(reminders.showDue(3000), 0);
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);  // one line, however often it tries
    }
    EXPECT_EQ(store->reminders()[1].state, "scheduled");
}

}  // namespace
}  // namespace qv
