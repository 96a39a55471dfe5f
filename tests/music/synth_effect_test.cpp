/*
 * Renders the sound effects straight to samples, without an engine or a mixer, and judges them by
 * figures instead of by ear. The parameterised tests put each listed clip through the same checks
 * of length, level, quiet edges and repeatability. The tests after them compare clips with one
 * another and cover ids that have no effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio_measure.hpp"
#include "music/clips.hpp"
#include "music/synth_effects.hpp"
#include "music/synth_format.hpp"
#include "platform/audio_sink.hpp"

namespace qv::synth {
namespace {

using test::measure;

struct EffectCase {
    ClipId clip;
    double minSeconds;
    double maxSeconds;
};

// Test names must be unique and made of letters, digits and underscores, so a clip added to the
// list needs a name that fits.
std::string caseName(const testing::TestParamInfo<EffectCase>& info) {
    return std::string(info.param.clip.name);
}

double seconds(const std::vector<std::int16_t>& samples) {
    // The vector counts left and right samples separately, so one second holds kChannels times
    // kSampleRate of them.
    return double(samples.size()) / (kChannels * kSampleRate);
}

class EffectTest : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectTest, LastsAboutAsLongAsItsRoleAsks) {
    auto samples = renderEffect(GetParam().clip);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.size() % kChannels, 0u) << "a left sample without its right";
    EXPECT_GE(seconds(samples), GetParam().minSeconds);
    EXPECT_LE(seconds(samples), GetParam().maxSeconds);
}

TEST_P(EffectTest, IsAudibleWithoutClipping) {
    auto m = measure(renderEffect(GetParam().clip));
    // Headroom under full scale: the mixer sums effects with the music and with each other.
    EXPECT_LT(m.peak, 0.7);
    // An RMS of 0.01 is -40 dB, so a clip that renders as near silence fails even if its length is
    // right.
    EXPECT_GT(m.rms, 0.01) << "RMS " << test::decibels(m.rms) << " dB";
}

TEST_P(EffectTest, StartsAndEndsWithoutAClick) {
    auto samples = renderEffect(GetParam().clip);
    ASSERT_GE(samples.size(), 200u);
    // The first frame and the last 2 ms sit at (near) silence, so a clip cut in or out by the
    // mixer does not pop.
    EXPECT_LT(std::abs(samples[0]), 300);
    EXPECT_LT(std::abs(samples[1]), 300);
    // The sample rate over 500 gives the frames in 2 ms, and the channel count turns them into
    // samples. The size check above keeps the start of the tail inside the buffer: 200 samples
    // hold 2 ms of stereo at rates up to 50 kHz.
    std::size_t tail = std::size_t(kSampleRate / 500) * kChannels;
    auto end = measure(samples.data() + samples.size() - tail, tail);
    EXPECT_LT(end.peak, 0.01) << "the clip is cut off while still sounding";
}

TEST_P(EffectTest, RendersTheSameSamplesEveryTime) {
    // Two separate renders are compared sample by sample, so state carried from one call into the
    // next would show up here.
    EXPECT_EQ(renderEffect(GetParam().clip), renderEffect(GetParam().clip));
}

// A new effect joins all the tests above through one row here, with its shortest and longest
// allowed length in seconds.
INSTANTIATE_TEST_SUITE_P(Clips, EffectTest,
                         testing::Values(EffectCase{clips::buttonClick, 0.02, 0.08},
                                         EffectCase{clips::rayShot, 0.08, 0.18},
                                         EffectCase{clips::explosion, 0.3, 0.55},
                                         EffectCase{clips::medalBronze, 0.6, 1.2},
                                         EffectCase{clips::medalSilver, 0.6, 1.2},
                                         EffectCase{clips::medalGold, 0.6, 1.2},
                                         EffectCase{clips::gameOver, 0.7, 1.1},
                                         EffectCase{clips::bootVoice, 1.2, 1.8}),
                         caseName);

TEST(EffectNames, UnknownNamesAndSongsRenderNothing) {
    // An id without an effect gives an empty result, not an error, so callers have to expect a
    // clip with no samples.
    EXPECT_TRUE(renderEffect(ClipId{}).empty());
    EXPECT_TRUE(renderEffect(ClipId{99, "rayshot"}).empty());
    EXPECT_TRUE(renderEffect(clips::songs[0]).empty());
}

TEST(MedalJingles, EachTierIsLongerAndBrighterThanTheOneBelow) {
    const ClipId tiers[] = {clips::medalBronze, clips::medalSilver, clips::medalGold};
    // Starting from zero, bronze only has to be non-empty and not flat; silver and gold must then
    // strictly beat the tier before. The length ranges above are the same for all three, so only
    // this test fixes their order.
    double lastSeconds = 0.0;
    double lastBrightness = 0.0;
    for (ClipId tier : tiers) {
        auto samples = renderEffect(tier);
        auto m = measure(samples);
        EXPECT_GT(seconds(samples), lastSeconds) << tier.name;
        EXPECT_GT(m.brightness, lastBrightness) << tier.name;
        lastSeconds = seconds(samples);
        lastBrightness = m.brightness;
    }
}

TEST(RapidFire, TheRayIsQuieterThanTheExplosion) {
    // The ray repeats up to eight times a second; it must not dominate the big moments.
    auto ray = measure(renderEffect(clips::rayShot));
    auto blast = measure(renderEffect(clips::explosion));
    EXPECT_LT(ray.peak, blast.peak);
    // RMS is averaged over each clip's own length, so the ray does not pass merely by being
    // shorter.
    EXPECT_LT(ray.rms, blast.rms);
}

}  // namespace
}  // namespace qv::synth
