#pragma once

namespace qv::web {

// The page's audio output, made before SDL opens its audio device so that SDL plays through
// it: a Web Audio context running at `sampleRate` (the game's sound is made at that rate), so
// nothing resamples it on the page's thread; the browser converts it to the speaker's rate on
// its own audio thread. A browser that cannot run a context at that rate gets its own default
// one (SDL then converts). It starts on the player's touch or key, as browsers ask: the start
// and the end of a touch, a click or a key (phones' browsers differ in which they count).
// Returns the context's rate, 0 when the page has no Web Audio.
int prepareAudio(int sampleRate);

// While held, the whole of the page's sound is silent (the songs' worklet and SDL's effects
// alike: the context stands still) and no touch starts it; released, it goes on where it was.
void holdAudio(bool held);

}  // namespace qv::web
