/*
 * Answers the sound bank's queries from one compile-time clip table and the synthesizer. A clip
 * counts as a song when it equals an entry of clips::songs, and its position there picks the
 * stream to build. Effects are rendered anew on each call, and nothing is cached here.
 */
#include "music/game_sound_bank.hpp"

#include "music/clips.hpp"
#include "music/synth_effects.hpp"
#include "music/synth_format.hpp"
#include "music/synth_song_stream.hpp"

namespace qv {

namespace {

// The nameless entry fills index 0, so a clip's index is also its place: songs[0] has index 9 and
// sits at kAll[9]. A new clip needs its entry here and a higher kCount, or the asserts below stop
// the build.
constexpr ClipId kAll[] = {{0, ""},          clips::buttonClick, clips::rayShot,
                           clips::explosion, clips::medalBronze, clips::medalSilver,
                           clips::medalGold, clips::gameOver,    clips::bootVoice,
                           clips::songs[0],  clips::songs[1],    clips::songs[2],
                           clips::songs[3]};
static_assert(std::size(kAll) == clips::kCount);

// Each clip once, at the place of its index.
constexpr bool indexedInOrder() {
    for (std::size_t i = 0; i < std::size(kAll); ++i)
        if (kAll[i].index != i) return false;
    return true;
}
static_assert(indexedInOrder());

int songIndex(ClipId clip) {
    for (int i = 0; i < synth::kSongCount; ++i)
        if (clips::songs[i] == clip) return i;
    return -1;
}

class SongSamples : public SampleStream {
  public:
    explicit SongSamples(int song) : stream_(song) {}
    void render(std::int16_t* out, int frames) override { stream_.render(out, frames); }
    void restart() override { stream_.restart(); }

  private:
    synth::SongStream stream_;
};

}  // namespace

int GameSoundBank::sampleRate() const {
    return synth::kSampleRate;
}

int GameSoundBank::channels() const {
    return synth::kChannels;
}

std::size_t GameSoundBank::clipCount() const {
    return clips::kCount;
}

bool GameSoundBank::isSong(ClipId clip) const {
    return songIndex(clip) >= 0;
}

std::vector<std::int16_t> GameSoundBank::renderEffect(ClipId clip) const {
    return synth::renderEffect(clip);
}

std::unique_ptr<SampleStream> GameSoundBank::song(ClipId clip) const {
    int song = songIndex(clip);
    // An effect's id gets no stream, so callers must expect null.
    if (song < 0) return nullptr;
    return std::make_unique<SongSamples>(song);
}

ClipId GameSoundBank::clipAt(std::size_t index) const {
    // An index past the table gives a default ClipId instead of reading out of bounds.
    return index < std::size(kAll) ? kAll[index] : ClipId{};
}

}  // namespace qv
