#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/content_id.hpp"

namespace qv {

// An endless stream of interleaved 16-bit samples (a song), rendered on the audio thread.
class SampleStream {
  public:
    virtual ~SampleStream() = default;
    virtual void render(std::int16_t* out, int frames) = 0;
    virtual void restart() = 0;
};

// The game's sounds as sample buffers, for a front-end that plays them: effects rendered once,
// songs as streams. Every clip id the scenes use has an entry; the front-end looks up nothing
// by name.
class SoundBank {
  public:
    virtual ~SoundBank() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // One past the highest clip index.
    virtual std::size_t clipCount() const = 0;
    // True when the clip is a song (streamed, always looping).
    virtual bool isSong(ClipId clip) const = 0;
    // An effect's samples; empty when the id has none.
    virtual std::vector<std::int16_t> renderEffect(ClipId clip) const = 0;
    // A song's stream; null when the id is no song.
    virtual std::unique_ptr<SampleStream> song(ClipId clip) const = 0;
    // The id with this index, for a front-end that keeps its tables by index.
    virtual ClipId clipAt(std::size_t index) const = 0;
};

}  // namespace qv
