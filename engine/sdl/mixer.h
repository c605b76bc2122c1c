// SDL_mixer's functions, as the sound part calls them: through a table, so that on the desktop the
// library is loaded when the sound device is first tried rather than with the program. It and the
// codec libraries it links (FLAC, MP3, MOD, MIDI and theirs) take a few milliseconds to load and
// as many to unload, which the first frame and a quit right after it would otherwise wait for.
// CMake chooses how the table is filled: mixer_loaded.cpp opens the library (Linux),
// mixer_linked.cpp takes the linked one (the browser, other systems).
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

struct Mixer {
    decltype(&Mix_Init) Init;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_LoadMUS_RW) LoadMUS_RW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_VolumeMusic) VolumeMusic;
    decltype(&Mix_Pause) Pause;
    decltype(&Mix_PauseMusic) PauseMusic;
    decltype(&Mix_Resume) Resume;
    decltype(&Mix_ResumeMusic) ResumeMusic;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_PlayingMusic) PlayingMusic;
    decltype(&Mix_Paused) Paused;
    decltype(&Mix_PausedMusic) PausedMusic;
};

// The table, the library loaded at the first call and kept to the end; null when it cannot be
// had, with the reason in `why`.
const Mixer* load_mixer(std::string& why);

} // namespace engine
