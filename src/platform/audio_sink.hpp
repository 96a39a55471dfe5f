#pragma once
#include <cstdint>

#include "platform/content_id.hpp"

namespace qv {

// Where audio sources send their sound. The desktop front-end plays it; the headless runner
// records it in the trace. Called on the frame loop's thread only.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Starts `clip` on the source from its beginning; a clip already playing on that source
    // restarts. Songs loop, effects play once.
    virtual void play(std::uint64_t sourceId, ClipId clip, bool loop) = 0;
    // Stops whatever the source plays; a silent source ignores it.
    virtual void stop(std::uint64_t sourceId) = 0;
    // The source is gone with its object; a sound it started may play to its end. A sink that
    // keeps something per source lets it go here, so a long session does not pile them up.
    virtual void release(std::uint64_t sourceId) {}
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
};

}  // namespace qv
