#pragma once
#include <SDL_mixer.h>

#include <string>

namespace qv {

// The calls of SDL2_mixer the sound sink makes. On the desktop the library is loaded when the
// sound device opens, after the window's first frame: linked in, it and the codec libraries
// it links (FluidSynth with GLib and OpenMP, JACK, PulseAudio, FLAC, Opus, Vorbis, MPEG audio,
// ModPlug, libsndfile, ...) cost every start, the headless runner's and --help included, a
// dozen shared libraries in the dynamic loader before anything shows. A page links it.
struct MixerLibrary {
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
};

// SDL2_mixer, loaded once for the process (from any thread); nullptr, with `error` saying why,
// when it cannot be (the library or one of its calls missing).
const MixerLibrary* loadMixerLibrary(std::string& error);

}  // namespace qv
