/*
 * Fills a table of SDL2_mixer function pointers once per process and hands out the same table on
 * later calls. In a page the pointers come from the linked functions; elsewhere the shared library
 * is opened and each function is looked up by name. The table is handed out when every lookup
 * succeeded, so a caller holding a non-null result need not check its fields.
 */
#include "platform/sdl/audio/mixer_library.hpp"

#include <mutex>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace qv {

namespace {

#if defined(__EMSCRIPTEN__)
// A page has no shared libraries: the mixer is linked in.
bool open(MixerLibrary& m, std::string&) {
    m.OpenAudioDevice = &Mix_OpenAudioDevice;
    m.CloseAudio = &Mix_CloseAudio;
    m.AllocateChannels = &Mix_AllocateChannels;
    m.QuickLoad_RAW = &Mix_QuickLoad_RAW;
    m.FreeChunk = &Mix_FreeChunk;
    m.PlayChannel = &Mix_PlayChannel;
    m.HaltChannel = &Mix_HaltChannel;
    m.GroupOldest = &Mix_GroupOldest;
    m.Volume = &Mix_Volume;
    m.HookMusic = &Mix_HookMusic;
    return true;
}
#else
// F is deduced from the field passed in, so the cast takes that field's signature; dlsym checks no
// types.
template <typename F>
bool find(void* handle, F& call, const char* name, std::string& error) {
    call = reinterpret_cast<F>(dlsym(handle, name));
    if (!call) error = std::string("SDL2_mixer has no ") + name;
    return call != nullptr;
}

bool open(MixerLibrary& m, std::string& error) {
    // The library of the package the game was built against (soname 0 since SDL2_mixer 2.0).
    void* h = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // dlerror may return null, which std::string must not be built from.
        const char* why = dlerror();
        error = std::string("cannot load SDL2_mixer: ") + (why ? why : "not found");
        return false;
    }
    // The chain stops at the first missing name, so `error` keeps that one.
    const bool found = find(h, m.OpenAudioDevice, "Mix_OpenAudioDevice", error) &&
                       find(h, m.CloseAudio, "Mix_CloseAudio", error) &&
                       find(h, m.AllocateChannels, "Mix_AllocateChannels", error) &&
                       find(h, m.QuickLoad_RAW, "Mix_QuickLoad_RAW", error) &&
                       find(h, m.FreeChunk, "Mix_FreeChunk", error) &&
                       find(h, m.PlayChannel, "Mix_PlayChannel", error) &&
                       find(h, m.HaltChannel, "Mix_HaltChannel", error) &&
                       find(h, m.GroupOldest, "Mix_GroupOldest", error) &&
                       find(h, m.Volume, "Mix_Volume", error) &&
                       find(h, m.HookMusic, "Mix_HookMusic", error);
    // Pointers already found dangle after this, so the false result must keep the table from
    // callers.
    if (!found) dlclose(h);
    return found;  // kept loaded for the rest of the process
}
#endif

}  // namespace

const MixerLibrary* loadMixerLibrary(std::string& error) {
    static MixerLibrary library;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    // Callers arriving during the load wait here, then read the settled result. A failure is kept
    // too: later calls repeat its reason without trying again.
    std::call_once(once, [] { loaded = open(library, failure); });
    if (!loaded) error = failure;
    return loaded ? &library : nullptr;
}

}  // namespace qv
