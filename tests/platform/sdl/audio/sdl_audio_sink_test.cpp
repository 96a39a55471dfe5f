/*
 * Runs SdlAudioSink against SDL's dummy driver, or against a driver name that does not exist, and
 * observes it through its counters, its song feed and the lines it logs. The base fixture picks
 * the driver through SDL_AUDIODRIVER, which has to be set before the sink opens its device, and
 * restores the variable afterwards. The tests cover opening at once and opening later, which
 * source owns a sound or the song, channel stealing, muting, unknown clips and closing. Those that
 * need a device are skipped where the dummy driver is not available.
 */
#include "platform/sdl/audio/sdl_audio_sink.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "music/clips.hpp"
#include "music/game_sound_bank.hpp"
#include "platform/audio_sink.hpp"
#include "platform/services/log.hpp"

namespace qv {
namespace {

// Keeps each line with its level, so a test can check how often the sink reported something as
// well as how seriously.
class RecordingLog : public Log {
  public:
    std::vector<std::pair<LogLevel, std::string>> lines;
    void write(LogLevel level, std::string_view text) override { lines.emplace_back(level, text); }
};

// Opens the sink on a chosen SDL audio driver and puts the environment back afterwards.
class SinkTest : public testing::Test {
  protected:
    // The sink keeps working without a device, so callers check hasDevice() rather than expect a
    // null pointer when the driver fails.
    std::unique_ptr<SdlAudioSink> openWith(const char* driver) {
        useDriver(driver);
        return SdlAudioSink::open(log, bank);
    }
    // Call it once per test and before any audio is opened: a second call would save the test's
    // own driver as the value to restore.
    void useDriver(const char* driver) {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        if (previous != nullptr) saved_ = previous;
        hadDriver_ = previous != nullptr;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    void TearDown() override {
        if (hadDriver_) {
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    RecordingLog log;
    GameSoundBank bank;

  private:
    std::string saved_;
    // Tells a variable that was not set from one set to an empty string; saved_ is empty in both
    // cases.
    bool hadDriver_ = false;
};

// Opened on its own thread after the window's first frame: what was asked before the device
// was there starts once it is, except what was stopped meanwhile; muting carries over.
TEST_F(SinkTest, OpenedLaterPlaysWhatWaitedForIt) {
    useDriver("dummy");
    auto sink = SdlAudioSink::openLater(log, bank);
    sink->play(1, clips::songs[0], true);
    sink->play(2, clips::explosion, true);
    sink->play(3, clips::rayShot, true);
    sink->stop(3);
    sink->setMuted(true);
    EXPECT_FALSE(sink->hasDevice());
    EXPECT_TRUE(log.lines.empty());
    sink->beginOpening();
    // Waits at most 500 rounds of 10 ms, about five seconds, polling from the test's thread. A log
    // line also ends the wait, because a failed opening reports itself without ever giving a
    // device.
    for (int i = 0; i < 500 && !sink->hasDevice() && log.lines.empty(); ++i) {
        SDL_Delay(10);
        sink->poll();
    }
    if (!sink->hasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Info);
    EXPECT_NE(sink->songFeed(), nullptr) << "the song waited for the device";
    EXPECT_EQ(sink->playingEffects(), 1) << "the looping effect, not the stopped one";
    EXPECT_TRUE(sink->muted());
    // The mute was requested before there was a device, so the volume has to be applied on
    // opening.
    EXPECT_EQ(sink->effectsVolume(), 0);
    sink->stop(1);
    sink->stop(2);
    EXPECT_EQ(sink->playingEffects(), 0);
    sink.reset();
}

// A sink destroyed while its device is still opening waits for it and closes it.
TEST_F(SinkTest, DestroyedWhileOpeningClosesTheDevice) {
    useDriver("dummy");
    auto sink = SdlAudioSink::openLater(log, bank);
    sink->beginOpening();
    // No poll or delay comes between beginOpening and this reset, so the destructor has to deal
    // with an opening that may still be under way.
    sink.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SinkTest, WithoutADeviceItStaysSilentAndSaysSoOnce) {
    auto sink = openWith("no_such_driver");
    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(sink->hasDevice());
    sink->play(1, clips::explosion, false);
    sink->play(2, clips::songs[0], true);
    // With no device even an unknown clip goes unreported, which keeps the log at the single line
    // written on opening.
    sink->play(3, ClipId{99, "not a clip"}, false);
    sink->stop(1);
    sink->stop(2);
    sink->setMuted(true);
    EXPECT_TRUE(sink->muted());
    sink->setMuted(false);
    EXPECT_FALSE(sink->muted());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].first, LogLevel::Error);
}

// Opens the dummy device before each test. A skip in SetUp leaves out the test body, but TearDown
// still runs.
class DummyDeviceTest : public SinkTest {
  protected:
    void SetUp() override {
        sink = openWith("dummy");
        ASSERT_NE(sink, nullptr);
        if (!sink->hasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    }
    void TearDown() override {
        // The sink closes before the base class restores the driver variable, so the environment
        // does not change under an open device.
        sink.reset();
        SinkTest::TearDown();
    }
    // Lets the audio thread run a few callbacks through whatever is playing.
    static void letItPlay() { SDL_Delay(60); }

    std::unique_ptr<SdlAudioSink> sink;
};

TEST_F(DummyDeviceTest, OpensQuietlyWithOneLine) {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Info);
}

TEST_F(DummyDeviceTest, EverySoundPlaysAndStops) {
    const ClipId effects[] = {clips::buttonClick, clips::rayShot,     clips::explosion,
                              clips::medalBronze, clips::medalSilver, clips::medalGold,
                              clips::gameOver,    clips::bootVoice};
    // The eight effects take sources 10 to 17, which leaves source at 18. Every song then reuses
    // 18, so the stop loop below has to include it.
    std::uint64_t source = 10;
    // Looping keeps the effects from ending by themselves during the pauses for the songs, so the
    // later count of 0 comes from the stops.
    for (ClipId effect : effects) sink->play(source++, effect, true);
    EXPECT_EQ(sink->playingEffects(), 8);
    for (ClipId song : clips::songs) {
        sink->play(source, song, true);
        letItPlay();
    }
    for (std::uint64_t id = 10; id <= source; ++id) sink->stop(id);
    EXPECT_EQ(sink->playingEffects(), 0);
    EXPECT_EQ(sink->songFeed(), nullptr);
    EXPECT_EQ(log.lines.size(), 1u) << "no warnings for the game's own clips";
}

TEST_F(DummyDeviceTest, ASourcePlaysOneClipAtATime) {
    sink->play(1, clips::explosion, true);
    sink->play(1, clips::explosion, true);
    sink->play(1, clips::rayShot, true);
    EXPECT_EQ(sink->playingEffects(), 1) << "replaying restarts instead of stacking";
    sink->play(2, clips::rayShot, true);
    EXPECT_EQ(sink->playingEffects(), 2);
    sink->stop(1);
    EXPECT_EQ(sink->playingEffects(), 1) << "stop ends only that source's sound";
    sink->stop(1);
    // Neither stop has anything to end: source 1 was stopped just above and source 99 never
    // played.
    sink->stop(99);
    EXPECT_EQ(sink->playingEffects(), 1);
}

TEST_F(DummyDeviceTest, OneSongAtATimeAndOnlyItsSourceStopsIt) {
    sink->play(5, clips::songs[0], true);
    const void* feed = sink->songFeed();
    EXPECT_NE(feed, nullptr);
    letItPlay();
    sink->play(6, clips::songs[3], true);
    EXPECT_EQ(sink->songFeed(), feed) << "the new song takes over the one music stream";
    // Source 6 owns the music now, so stopping 5 has to leave it running.
    sink->stop(5);
    EXPECT_NE(sink->songFeed(), nullptr) << "the replaced song's source no longer owns it";
    letItPlay();
    sink->stop(6);
    EXPECT_EQ(sink->songFeed(), nullptr);
}

TEST_F(DummyDeviceTest, WhenEveryChannelIsBusyTheOldestGivesWay) {
    sink->play(1, clips::rayShot, true);
    // Sources 1 to 32 fill the channels; 33 to 40 then take over those of sources 1 to 8, the
    // oldest ones.
    for (std::uint64_t id = 2; id <= 40; ++id) sink->play(id, clips::rayShot, true);
    EXPECT_EQ(sink->playingEffects(), 32);
    // Source 1 lost its channel to a later sound; stopping it must not cut that sound.
    sink->stop(1);
    EXPECT_EQ(sink->playingEffects(), 32);
    // Source 40 started last and still holds its channel, so this stop does free one: 32 becomes
    // 31.
    sink->stop(40);
    EXPECT_EQ(sink->playingEffects(), 31);
}

TEST_F(DummyDeviceTest, MuteSilencesEverythingAndUnmuteRestores) {
    sink->play(1, clips::explosion, true);
    sink->play(2, clips::songs[1], true);
    sink->setMuted(true);
    EXPECT_TRUE(sink->muted());
    EXPECT_EQ(sink->effectsVolume(), 0);
    sink->play(3, clips::rayShot, false);
    EXPECT_EQ(sink->effectsVolume(), 0) << "a sound started while muted is silent too";
    letItPlay();
    sink->setMuted(false);
    EXPECT_FALSE(sink->muted());
    // Unmuting brings the effects back to SDL's full volume, the level they had before, including
    // for the sound started while muted.
    EXPECT_EQ(sink->effectsVolume(), SDL_MIX_MAXVOLUME);
}

TEST_F(DummyDeviceTest, ClipsWithoutSoundAreIgnoredAndReportedOncePerName) {
    sink->play(1, ClipId{90, "thunder"}, false);
    sink->play(2, ClipId{90, "thunder"}, false);
    sink->play(3, ClipId{91, "rain"}, true);
    EXPECT_EQ(sink->playingEffects(), 0);
    EXPECT_EQ(sink->songFeed(), nullptr);
    // One line from opening the device, one for "thunder" although it was played twice, and one
    // for "rain".
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[1].first, LogLevel::Warning);
    EXPECT_EQ(log.lines[2].first, LogLevel::Warning);
}

TEST_F(DummyDeviceTest, ClosingWhilePlayingIsSafe) {
    sink->play(1, clips::bootVoice, false);
    sink->play(2, clips::songs[2], true);
    // Gives the audio thread time to be reading both the voice and the song when the sink is
    // destroyed.
    letItPlay();
    sink.reset();
    // A second sink can open straight after the first has closed the device.
    auto again = SdlAudioSink::open(log, bank);
    EXPECT_TRUE(again->hasDevice());
}

}  // namespace
}  // namespace qv
