/*
 * Renders the songs into memory and holds the samples to rules a listener would notice: the same
 * music for any buffer size, a full restart, no gaps or clipping, and change without early
 * repetition. SongTest takes a song index as its parameter, so its tests run once per song. Tests
 * that need a whole minute share minuteOf, which renders a song on first use and keeps it; the
 * others make their own SongStream, because rendering moves a stream forward. Two tests stand
 * outside the parameter: one compares the songs with each other, the other checks their text
 * patterns without rendering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "audio_measure.hpp"
#include "music/clips.hpp"
#include "music/synth_effects.hpp"
#include "music/synth_format.hpp"
#include "music/synth_song_def.hpp"
#include "music/synth_song_stream.hpp"
#include "platform/audio_sink.hpp"
#include "support/allocation_counter.hpp"

namespace qv::synth {
namespace {

using test::measure;

// One second over the minute: it holds thirty windows of two seconds (the last starts at 58) and
// twelve of five (the last starts at 55).
constexpr int kMinuteSeconds = 61;

std::vector<std::int16_t> render(SongStream& stream, int frames) {
    std::vector<std::int16_t> out(std::size_t(frames) * kChannels);
    stream.render(out.data(), frames);
    return out;
}

// A minute of each song, rendered once for the whole program: the slow part of these tests.
const std::vector<std::int16_t>& minuteOf(int song) {
    static std::map<int, std::vector<std::int16_t>> cache;
    auto found = cache.find(song);
    if (found != cache.end()) return found->second;
    SongStream stream(song);
    // Assigning into the map yields the stored element, so the caller gets a reference into the
    // cache, and std::map keeps it valid when other songs are added.
    return cache[song] = render(stream, kMinuteSeconds * kSampleRate);
}

test::Measure window(const std::vector<std::int16_t>& samples, double from, double length) {
    // Rounding to whole frames before multiplying by kChannels makes a window start on the first
    // channel. A window that runs past the end is cut short, but its start must lie inside the
    // samples, or the unsigned subtraction wraps round.
    std::size_t first = std::size_t(from * kSampleRate) * kChannels;
    std::size_t count = std::size_t(length * kSampleRate) * kChannels;
    return measure(samples.data() + first, std::min(count, samples.size() - first));
}

class SongTest : public testing::TestWithParam<int> {};

std::string songName(const testing::TestParamInfo<int>& info) {
    std::string name;
    // GoogleTest allows only letters, digits and underscores in these names, so the spaces go; any
    // other sign would still come through.
    for (char c : clips::songs[info.param].name) {
        if (c != ' ') name += c;
    }
    return name;
}

TEST_P(SongTest, SameSongSameSamplesHoweverTheBuffersAreCut) {
    // The device asks for whatever buffer size it likes; the music must not depend on it.
    SongStream whole(GetParam());
    auto expected = render(whole, 5 * kSampleRate);
    SongStream pieces(GetParam());
    std::vector<std::int16_t> actual(expected.size());
    // One round of the six sizes is 5998 frames; the min below shortens the last piece to fit the
    // buffer.
    const int sizes[] = {1, 37, 1024, 4095, 64, 777};
    std::size_t at = 0;
    for (int i = 0; at < actual.size(); ++i) {
        int frames = std::min(sizes[i % 6], int((actual.size() - at) / kChannels));
        pieces.render(actual.data() + at, frames);
        at += std::size_t(frames) * kChannels;
    }
    EXPECT_TRUE(expected == actual);
}

TEST_P(SongTest, RestartPlaysFromTheTopAsIfNew) {
    SongStream fresh(GetParam());
    auto expected = render(fresh, 3 * kSampleRate);
    SongStream used(GetParam());
    // Longer than the stretch compared, so that anything these seven seconds leave behind would
    // show up after the restart.
    render(used, 7 * kSampleRate);
    used.restart();
    EXPECT_TRUE(render(used, 3 * kSampleRate) == expected);
}

TEST_P(SongTest, RenderingAllocatesNothing) {
    SongStream stream(GetParam());
    std::vector<std::int16_t> out(4096 * kChannels);
    // The audio thread calls render; an allocation there can stall the sound output.
    long before = qv::allocationCount();
    // The stream and the buffer exist before the first count, so what is measured is about two
    // seconds of rendering, a restart and the first buffer after it.
    for (int i = 0; i < 2 * kSampleRate / 4096; ++i) stream.render(out.data(), 4096);
    stream.restart();
    stream.render(out.data(), 4096);
    EXPECT_EQ(qv::allocationCount() - before, 0);
}

TEST_P(SongTest, NeverSilentAndNeverClipping) {
    const auto& minute = minuteOf(GetParam());
    auto whole = measure(minute);
    // Quieter than the loudest effect, so effects stay on top of the music.
    EXPECT_LT(whole.peak, measure(renderEffect(clips::explosion)).peak);
    EXPECT_LT(whole.peak, 0.99);
    // No dropout anywhere: every two seconds carry sound, the intro included.
    for (int second = 0; second + 2 <= kMinuteSeconds; second += 2) {
        auto m = window(minute, second, 2.0);
        EXPECT_GT(test::decibels(m.rms), -45.0) << "at " << second << " s";
    }
}

TEST_P(SongTest, ChangesCharacterWithinAMinute) {
    const auto& minute = minuteOf(GetParam());
    double quietest = 1.0;
    double loudest = 0.0;
    double dullest = 1.0e9;
    double brightest = 0.0;
    for (int second = 0; second + 5 <= 60; second += 5) {
        auto m = window(minute, second, 5.0);
        quietest = std::min(quietest, m.rms);
        loudest = std::max(loudest, m.rms);
        dullest = std::min(dullest, m.brightness);
        brightest = std::max(brightest, m.brightness);
    }
    // Sections bring parts in and out (level) and open and close filters (tone).
    EXPECT_GT(test::decibels(loudest) - test::decibels(quietest), 3.0);
    EXPECT_GT(brightest / dullest, 1.3);
}

TEST_P(SongTest, DoesNotRepeatItselfWithinAMinute) {
    const auto& minute = minuteOf(GetParam());
    // If the song looped with any period under 60 s, this tenth of a second from its first
    // seconds would come back, sample for sample, one period later.
    const std::size_t start = std::size_t(2 * kSampleRate) * kChannels;
    const std::size_t length = std::size_t(kSampleRate / 10) * kChannels;
    // A silent probe would match any other silence, so it must carry sound before the search means
    // anything.
    ASSERT_GT(measure(minute.data() + start, length).rms, 0.001);
    const std::int16_t* probe = minute.data() + start;
    std::size_t repeats = 0;
    // Starts one frame on, since the probe matches itself at its own place, and steps by whole
    // frames to keep the channels aligned.
    for (std::size_t at = start + kChannels; at + length <= minute.size(); at += kChannels) {
        // The full comparison runs only where the first two samples agree, which keeps the search
        // over the whole minute quick.
        if (minute[at] != probe[0] || minute[at + 1] != probe[1]) continue;
        if (std::equal(probe, probe + length, minute.data() + at)) ++repeats;
    }
    EXPECT_EQ(repeats, 0u);
}

TEST_P(SongTest, LoopsNoSoonerThanAMinute) {
    SongStream stream(GetParam());
    EXPECT_GE(stream.loopSeconds(), 60.0);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongTest, testing::Range(0, kSongCount), songName);

TEST(SongStreams, EachIndexIsItsOwnSong) {
    std::array<std::vector<std::int16_t>, kSongCount> openings;
    for (int song = 0; song < kSongCount; ++song) {
        SongStream stream(song);
        EXPECT_EQ(stream.songIndex(), song);
        openings[std::size_t(song)] = render(stream, kSampleRate);
    }
    for (int a = 0; a < kSongCount; ++a) {
        for (int b = a + 1; b < kSongCount; ++b) EXPECT_FALSE(openings[a] == openings[b]);
    }
    // An index outside the list goes to the nearest end: -3 becomes 0 and 9 the last song.
    EXPECT_EQ(SongStream(-3).songIndex(), 0);
    EXPECT_EQ(SongStream(9).songIndex(), kSongCount - 1);
}

// The songs are written as text patterns; a typo would silently drop notes.
TEST(SongPatterns, UseOnlySymbolsTheSequencerPlays) {
    const std::string_view symbols = ".-0123456789abcdexXor";
    // Same order as clips::songs, which the name check relies on. The loop indexes this array up
    // to kSongCount, so a new song needs its entry here too.
    const SongDef* songs[] = {&jungleStorm(), &modularShift(), &artifactsFromTheFuture(),
                              &spontaneousCrash()};
    for (int i = 0; i < kSongCount; ++i) {
        const SongDef& song = *songs[i];
        EXPECT_EQ(song.name, clips::songs[i].name);
        ASSERT_GT(song.sectionCount, 0);
        // Each character is the index of a section: '2' needs at least three of them.
        for (char c : song.arrangement) {
            EXPECT_TRUE(c >= '0' && c - '0' < song.sectionCount) << song.name;
        }
        for (int s = 0; s < song.sectionCount; ++s) {
            const SectionDef& section = song.sections[std::size_t(s)];
            for (char c : section.chords) EXPECT_TRUE(c >= '0' && c <= '9') << song.name;
            for (int t = 0; t < kMaxTracks; ++t) {
                std::string_view pattern = section.patterns[std::size_t(t)];
                std::string_view fill = section.fills[std::size_t(t)];
                // Only the first trackCount slots belong to tracks, so a later one must hold no
                // pattern; a fill is either absent or exactly one bar of steps.
                EXPECT_TRUE(pattern.empty() || t < song.trackCount) << song.name;
                EXPECT_TRUE(fill.empty() || fill.size() == kStepsPerBar) << song.name;
                for (char c : std::string(pattern) + std::string(fill)) {
                    EXPECT_NE(symbols.find(c), std::string_view::npos)
                        << song.name << " section " << s << " track " << t << ": '" << c << "'";
                }
            }
            for (char c : section.glitch)
                EXPECT_NE(std::string_view(".xr").find(c), std::string_view::npos);
        }
    }
}

}  // namespace
}  // namespace qv::synth
