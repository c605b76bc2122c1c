// SDL_mixer opened when first asked for (mixer.h), by the name its package installs.
#include "engine/sdl/mixer.h"

#include <dlfcn.h>

namespace engine {

namespace {

// Opens the library and looks up each function by name into one static table that callers share.
// The first call does all the work and later ones reuse its outcome, success or failure. A caller
// gets either a completely filled table or null with a reason.
constexpr const char* library = "libSDL2_mixer-2.0.so.0";

// The function `name` of `handle` into `slot`; false when the library lacks it.
template <typename F> bool find(void* handle, const char* name, F& slot) {
    // F comes from the slot, so nothing checks that the name matches the field's signature.
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

} // namespace

const Mixer* load_mixer(std::string& why) {
    static Mixer table{};
    static std::string failed;
    // A static's initialiser runs once, even with several threads calling, so a failed load is not
    // tried again.
    static const bool loaded = [] {
        // Kept loaded to the end: its decoders are in use until the device closes.
        void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror() clears its message when read and may return null, hence one call, kept and
            // tested.
            const char* e = dlerror();
            failed = e ? e : library;
            return false;
        }
        // Stops at the first missing name, leaving later slots null; the table is then withheld.
        bool all =
            find(handle, "Mix_Init", table.Init) && find(handle, "Mix_Quit", table.Quit) &&
            find(handle, "Mix_OpenAudio", table.OpenAudio) &&
            find(handle, "Mix_CloseAudio", table.CloseAudio) &&
            find(handle, "Mix_AllocateChannels", table.AllocateChannels) &&
            find(handle, "Mix_LoadWAV_RW", table.LoadWAV_RW) &&
            find(handle, "Mix_LoadMUS_RW", table.LoadMUS_RW) &&
            find(handle, "Mix_FreeChunk", table.FreeChunk) &&
            find(handle, "Mix_FreeMusic", table.FreeMusic) &&
            find(handle, "Mix_PlayChannel", table.PlayChannel) &&
            find(handle, "Mix_PlayMusic", table.PlayMusic) && find(handle, "Mix_Volume", table.Volume) &&
            find(handle, "Mix_VolumeMusic", table.VolumeMusic) && find(handle, "Mix_Pause", table.Pause) &&
            find(handle, "Mix_PauseMusic", table.PauseMusic) && find(handle, "Mix_Resume", table.Resume) &&
            find(handle, "Mix_ResumeMusic", table.ResumeMusic) &&
            find(handle, "Mix_HaltChannel", table.HaltChannel) &&
            find(handle, "Mix_HaltMusic", table.HaltMusic) && find(handle, "Mix_Playing", table.Playing) &&
            find(handle, "Mix_PlayingMusic", table.PlayingMusic) &&
            find(handle, "Mix_Paused", table.Paused) && find(handle, "Mix_PausedMusic", table.PausedMusic);
        if (!all)
            failed =
                std::string(library) + " lacks a function the game needs (SDL_mixer 2.6 or later has all)";
        return all;
    }();
    // Set on every call after a failure, not just the first; untouched on success.
    if (!loaded) why = failed;
    return loaded ? &table : nullptr;
}

} // namespace engine
