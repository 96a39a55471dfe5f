/*
 * Drives a ChannelMixer by hand: a test registers sounds, starts them on channels and calls mix on
 * its own buffer, then compares the samples and the count of channels still playing. A table
 * covers mixing, looping, clipping, volume and the song underneath, and two further tests cover
 * which channel a new sound takes and what remains once the song is unhooked. The song callback
 * reads its value through a pointer, so that value has to live as long as the hook is used.
 */
#include "platform/sdl/audio/channel_mixer.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

using Samples = std::vector<std::int16_t>;

// A song that writes the same sample everywhere.
void SDLCALL steadySong(void* data, Uint8* out, int bytes) {
    auto value = *static_cast<std::int16_t*>(data);
    auto* samples = reinterpret_cast<std::int16_t*>(out);
    for (int i = 0; i < bytes / 2; ++i) samples[i] = value;
}

Samples mixed(ChannelMixer& mixer, std::size_t count) {
    // Garbage first: the mixer must write every byte.
    Samples out(count, 12345);
    // mix takes its length in bytes, so a buffer of four samples is passed as 8.
    mixer.mix(reinterpret_cast<Uint8*>(out.data()), int(out.size() * sizeof(std::int16_t)));
    return out;
}

struct MixCase {
    std::string what;
    std::vector<Samples> sounds;  // each played once from the start
    bool loop = false;
    int volume = EffectMixer::kMaxVolume;
    std::int16_t song = 0;  // with 0, no song
    Samples expected;       // the first buffer
    // Channels still busy after that one buffer; a one-shot sound that ended inside it no longer
    // counts.
    int playingAfter = 0;
};

class Mixing : public testing::TestWithParam<MixCase> {};

TEST_P(Mixing, WritesWhatSdlMixerWould) {
    const MixCase& c = GetParam();
    ChannelMixer mixer;
    // The hook takes a pointer to non-const data, so the song's value is copied out of the const
    // case into a local that outlives the mixing.
    std::int16_t song = c.song;
    if (song != 0) mixer.hookMusic(steadySong, &song);
    for (const Samples& s : c.sounds) mixer.play(mixer.addSound(s.data(), s.size()), c.loop);
    // Set after the sounds have started, so the volume must also reach channels already playing.
    mixer.setVolume(c.volume);
    EXPECT_EQ(mixed(mixer, c.expected.size()), c.expected);
    EXPECT_EQ(mixer.playingChannels(), c.playingAfter);
}

// In the clipping case 30000 + 30000 = 60000 is held at 32767, while 5 + 6 stays 11. Half volume
// gives 1000 * 64 / 128 = 500. A muted sound still runs through its samples, so its channel is
// free afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mixing,
    testing::Values(
        MixCase{"silence", {}, false, 128, 0, {0, 0, 0, 0}, 0},
        MixCase{
            "a sound ends inside the buffer", {{100, -200}}, false, 128, 0, {100, -200, 0, 0}, 0},
        MixCase{"a sound longer than the buffer goes on",
                {{1, 2, 3, 4, 5, 6}},
                false,
                128,
                0,
                {1, 2, 3, 4},
                1},
        MixCase{"a looping sound starts again in the same buffer",
                {{7, 8}},
                true,
                128,
                0,
                {7, 8, 7, 8, 7, 8},
                1},
        MixCase{"sounds add and clip at full scale",
                {{30000, -30000, 5}, {30000, -30000, 6}},
                false,
                128,
                0,
                {32767, -32768, 11, 0},
                0},
        MixCase{"half volume", {{1000, -1000}}, false, 64, 0, {500, -500, 0, 0}, 0},
        MixCase{"muted effects leave the song alone",
                {{1000, 1000}},
                false,
                0,
                300,
                {300, 300, 300, 300},
                0},
        MixCase{
            "effects over the song", {{1000, -1000}}, false, 128, 300, {1300, -700, 300, 300}, 0}),
    [](const testing::TestParamInfo<MixCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "half volume"
        // becomes half_volume.
        std::string name;
        for (char ch : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(ChannelMixer, WhenEveryChannelIsBusyTheOldestGivesWayAndHaltEndsOne) {
    ChannelMixer mixer;
    Samples tone(64, 10);
    int sound = mixer.addSound(tone.data(), tone.size());
    std::vector<int> channels;
    for (int i = 0; i < EffectMixer::kChannels; ++i) channels.push_back(mixer.play(sound, true));
    EXPECT_EQ(mixer.playingChannels(), EffectMixer::kChannels);
    EXPECT_EQ(mixer.play(sound, true), channels[0]) << "the first started gives way";
    // The sound just started on channels[0] is now the newest, which makes channels[1] the oldest.
    EXPECT_EQ(mixer.play(sound, true), channels[1]);
    mixer.halt(channels[5]);
    mixer.halt(channels[5]);  // already idle: nothing
    mixer.halt(-1);
    mixer.halt(EffectMixer::kChannels);
    EXPECT_EQ(mixer.playingChannels(), EffectMixer::kChannels - 1);
    EXPECT_EQ(mixer.play(sound, false), channels[5]) << "an idle channel before the oldest";
    EXPECT_EQ(mixer.play(-1, false), -1);
    // Only one sound was added, so the next id was never handed out.
    EXPECT_EQ(mixer.play(sound + 1, false), -1);
}

TEST(ChannelMixer, UnhookingTheSongLeavesSilence) {
    ChannelMixer mixer;
    std::int16_t value = 77;
    mixer.hookMusic(steadySong, &value);
    EXPECT_EQ(mixed(mixer, 2), (Samples{77, 77}));
    mixer.hookMusic(nullptr, &value);
    EXPECT_EQ(mixer.musicData(), nullptr);
    EXPECT_EQ(mixed(mixer, 2), (Samples{0, 0}));
}

}  // namespace
}  // namespace qv
