#pragma once

namespace qv::web {

// The page's audio output, made before SDL opens its audio device so that SDL plays through
// it: a Web Audio context running at `sampleRate` (the game's sound is made at that rate), so
// nothing resamples it on the page's thread; the browser converts it to the speaker's rate on
// its own audio thread. A browser that cannot run a context at that rate gets its own default
// one (SDL then converts). It starts on the player's first touch or key, as browsers ask.
// Returns the context's rate, 0 when the page has no Web Audio.
int prepareAudio(int sampleRate);

}  // namespace qv::web
