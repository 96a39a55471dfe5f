// The two reminders of a first launch: their texts in the chosen locale, their fire times in
// calendar days of the local time zone, and how a desktop keeps and shows them.
#include <cstdlib>
#include <ctime>

#include "localization_fixture.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/log.hpp"
#include "platform/services/reminder_store.hpp"
#include "platform/stored_reminders.hpp"

namespace qv {
namespace {

// Sets TZ for one test and puts the old value back.
class TimeZone {
  public:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid after the environment changes. tzset makes the C library pick up the new
    // zone.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, so the zone
    // doesn't carry over into later tests.
    ~TimeZone() {
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

  private:
    std::string old_;
};

// Adding days keeps the wall clock time, not a multiple of 24 hours. From 20 March 10:00+01:00, 15
// days lead to 4 April 10:00+02:00, which is 359 hours later instead of 360; the October row in
// Paris spans 361.
TEST(LocalCalendarDays, KeepTheTimeOfDayAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* now;  // local, with its offset
        int days;
        const char* fires;
    } cases[] = {
        // Summer time starts in Paris on 29 March 2026: the offset moves from +01 to +02.
        {"Europe/Paris", "2026-03-20T10:00:00+01:00", 15, "2026-04-04T10:00:00+02:00"},
        {"Europe/Paris", "2026-03-20T10:00:00+01:00", 22, "2026-04-11T10:00:00+02:00"},
        // And ends on 25 October.
        {"Europe/Paris", "2026-10-20T23:30:00+02:00", 15, "2026-11-04T23:30:00+01:00"},
        {"America/New_York", "2026-10-25T08:15:00-04:00", 22, "2026-11-16T08:15:00-05:00"},
        // Across a month and a year end, no change.
        {"UTC", "2026-12-24T03:00:00+00:00", 15, "2027-01-08T03:00:00+00:00"},
        {"Asia/Kolkata", "2026-02-20T12:00:00+05:30", 15, "2026-03-07T12:00:00+05:30"},
    };
    for (const Case& c : cases) {
        // Must exist before the conversions below, which work in the process's local zone. It is
        // destroyed at the end of each pass, so every row starts from the original setting.
        TimeZone zone(c.zone);
        auto now = parseIso8601WithOffset(c.now);
        ASSERT_TRUE(now) << c.now;
        // Checks the row itself first: if the zone is not in effect on this machine, the offset
        // differs here and the failure isn't mistaken for wrong day arithmetic.
        EXPECT_EQ(localMoment(*now).iso8601, c.now) << c.zone;
        LocalMoment fire = addLocalCalendarDays(*now, c.days);
        EXPECT_EQ(fire.iso8601, c.fires) << c.zone << " " << c.now;
        // The text and the seconds of one result have to name the same moment. A text that can't
        // be parsed gives an empty value, which also fails the comparison.
        EXPECT_EQ(parseIso8601WithOffset(fire.iso8601), fire.unixSeconds);
    }
}

class QueuedRemindersTest : public testing::LocalizationTest {};

TEST_F(QueuedRemindersTest, FrenchTextsFifteenAndTwentyTwoDaysLaterAcrossTheSpringChange) {
    // Zone and clock are both fixed before the launch, because the fire times are worked out from
    // them while the reminders are queued.
    TimeZone zone("Europe/Paris");
    f.clock.now = *parseIso8601WithOffset("2026-03-20T10:00:00+01:00");
    launch("fr");

    ASSERT_EQ(f.notifications.channels.size(), 1u);
    const NotificationService::Channel& channel = f.notifications.channels[0];
    EXPECT_EQ(channel.id, "default_channel");
    EXPECT_EQ(channel.name, "Default Channel");
    EXPECT_EQ(channel.description, "For Generic Notifications");
    EXPECT_EQ(channel.importance, 3);
    EXPECT_FALSE(channel.canBypassDnd || channel.canShowBadge || channel.enableLights ||
                 channel.enableVibration);
    EXPECT_EQ(channel.lockScreenVisibility, 0);

    // ASSERT rather than EXPECT, since the next lines index both entries.
    ASSERT_EQ(f.notifications.scheduled.size(), 2u);
    // Each entry pairs the channel id with the notification sent on it; the rating reminder comes
    // first, at 15 days, and the loot reminder second, at 22.
    const auto& [rateChannel, rate] = f.notifications.scheduled[0];
    const auto& [lootChannel, loot] = f.notifications.scheduled[1];
    EXPECT_EQ(rateChannel, "default_channel");
    EXPECT_EQ(lootChannel, "default_channel");
    EXPECT_EQ(rate.title, "Évaluez nous!");
    EXPECT_EQ(rate.body, "Arrêtez!! Évaluez temps!");
    EXPECT_EQ(rate.fireTime, "2026-04-04T10:00:00+02:00");
    EXPECT_EQ(loot.title, "Butin!");
    EXPECT_EQ(loot.body, "Tu veux ce butin?! Alors tu dois le gagner !!");
    EXPECT_EQ(loot.fireTime, "2026-04-11T10:00:00+02:00");
    for (const auto* n : {&rate, &loot}) {
        EXPECT_EQ(n->largeIcon, "icon_large");
        EXPECT_TRUE(n->smallIcon.empty());
        // Orange with the alpha of 0 the game gives.
        EXPECT_EQ(n->color.r, 255);
        EXPECT_EQ(n->color.g, 165);
        EXPECT_EQ(n->color.b, 0);
        EXPECT_EQ(n->color.a, 0);
    }
    EXPECT_EQ(f.events("reminder").size(), 2u);
    EXPECT_TRUE(traced("reminder", "\"fire_time\":\"2026-04-04T10:00:00+02:00\""));
}

// A notification server that can be switched off.
class FakeServer : public ReminderPresenter {
  public:
    // A refused reminder is not recorded, so `shown` lists only those that were delivered.
    Result show(const StoredReminder& r) override {
        if (!running) return Result::NoServer;
        shown.push_back(r.title);
        return Result::Shown;
    }
    // Counts whether or not the server is running.
    void reminderScheduled() override { ++scheduled; }
    bool running = true;
    std::vector<std::string> shown;
    int scheduled = 0;
};

// The browser copies its data folder to safer storage after each write of a store.
int storeWrites = 0;
// The counter outlives a single test, so a test that uses it sets it to 0 first.
void countStoreWrite() {
    ++storeWrites;
}

class StoredRemindersTest : public ::testing::Test {
  protected:
    // The text of the fire time is derived from the seconds, so the two can't disagree.
    NotificationService::Notification reminder(std::string title, std::int64_t fires) {
        NotificationService::Notification n;
        n.title = std::move(title);
        n.body = "body";
        n.largeIcon = "icon_large";
        // Packed with red in the highest byte, 255, 165, 0, 0 becomes 0xFFA50000 in the store.
        n.color = {255, 165, 0, 0};
        n.fireUnixSeconds = fires;
        n.fireTime = localMoment(fires).iso8601;
        return n;
    }
    Trace trace;
    MemoryLog log;
    std::unique_ptr<ReminderStore> store = ReminderStore::open(std::nullopt, log);
    FakeServer server;
    // Declared last because it is built from the four members above; members are initialised in
    // declaration order and destroyed in reverse.
    StoredReminders reminders{*store, server, trace, log};
};

// A reminder is due from its exact second on: with fire times 1000 and 2000, a call at 999 shows
// nothing, 1000 shows the first, 1500 nothing more and 5000 the second. The return value counts
// what this call showed.
TEST_F(StoredRemindersTest, ShowsEachDueReminderOnceAndKeepsTheRestForLater) {
    reminders.registerChannel({"default_channel", "Default Channel", "For Generic Notifications"});
    ASSERT_TRUE(reminders.schedule(reminder("Rate Us!", 1000), "default_channel"));
    ASSERT_TRUE(reminders.schedule(reminder("Looooot!", 2000), "default_channel"));
    EXPECT_EQ(store->channels().size(), 1u);

    EXPECT_EQ(reminders.showDue(999), 0);
    EXPECT_EQ(reminders.showDue(1000), 1);
    EXPECT_EQ(reminders.showDue(1500), 0);  // never twice
    EXPECT_EQ(reminders.showDue(5000), 1);
    EXPECT_EQ(reminders.showDue(9000), 0);
    EXPECT_EQ(server.shown, (std::vector<std::string>{"Rate Us!", "Looooot!"}));
    for (const StoredReminder& r : store->reminders()) EXPECT_EQ(r.state, "shown");
    // The colour is kept as given, alpha included.
    EXPECT_EQ(store->reminders()[0].colorRgba, 0xFFA50000u);
}

TEST_F(StoredRemindersTest, WithNoServerLogsOneLineAndShowsTheReminderAtALaterLaunch) {
    ASSERT_TRUE(reminders.schedule(reminder("Rate Us!", 1000), "default_channel"));
    ASSERT_TRUE(reminders.schedule(reminder("Looooot!", 1100), "default_channel"));
    server.running = false;
    EXPECT_EQ(reminders.showDue(2000), 0);
    EXPECT_EQ(reminders.showDue(2001), 0);
    // Two reminders were due in each of two calls, yet only one warning is logged in total.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    // Staying "scheduled" is what lets the call at 3000 show both once the server is back.
    for (const StoredReminder& r : store->reminders()) EXPECT_EQ(r.state, "scheduled");

    server.running = true;
    EXPECT_EQ(reminders.showDue(3000), 2);
    EXPECT_EQ(reminders.showDue(3000), 0);
}

TEST_F(StoredRemindersTest,
       EveryWriteIsFollowedByTheAfterWriteCallAndThePresenterHearsOfEachReminder) {
    // Writes add up as one for the channel and one per scheduled reminder, making 3, then one per
    // reminder marked shown, making 5. The callback is set before the first write so that none is
    // missed.
    storeWrites = 0;
    reminders.setAfterWrite(countStoreWrite);
    reminders.registerChannel({"default_channel", "Default Channel", "For Generic Notifications"});
    EXPECT_EQ(storeWrites, 1);
    ASSERT_TRUE(reminders.schedule(reminder("Rate Us!", 1000), "default_channel"));
    ASSERT_TRUE(reminders.schedule(reminder("Looooot!", 2000), "default_channel"));
    EXPECT_EQ(storeWrites, 3);
    EXPECT_EQ(server.scheduled, 2);
    server.running = false;
    // Both reminders are due but the server refuses them, so their records don't change.
    EXPECT_EQ(reminders.showDue(5000), 0);
    EXPECT_EQ(storeWrites, 3) << "nothing shown, nothing written";
    server.running = true;
    EXPECT_EQ(reminders.showDue(5000), 2);
    EXPECT_EQ(storeWrites, 5) << "each reminder marked shown is a write";
}

TEST_F(StoredRemindersTest, RegisteringTheChannelAgainKeepsOneRecord) {
    reminders.registerChannel({"default_channel", "Default Channel", "For Generic Notifications"});
    reminders.registerChannel({"default_channel", "Default Channel", "For Generic Notifications"});
    ASSERT_EQ(store->channels().size(), 1u);
    EXPECT_EQ(store->channels()[0].title, "Default Channel");
    EXPECT_TRUE(store->reminders().empty());
}

}  // namespace
}  // namespace qv
