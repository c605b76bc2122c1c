// SDL_mixer linked with the program (mixer.h).
#include "engine/sdl/mixer.h"

namespace engine {

// Hands out the address of one constant table holding the linked functions, so it cannot fail and
// leaves the reason string untouched.
const Mixer* load_mixer(std::string&) {
    // Filled by position: the order must follow the fields of Mixer.
    static const Mixer linked{
        Mix_Init,         Mix_Quit,        Mix_OpenAudio,   Mix_CloseAudio, Mix_AllocateChannels,
        Mix_LoadWAV_RW,   Mix_LoadMUS_RW,  Mix_FreeChunk,   Mix_FreeMusic,  Mix_PlayChannel,
        Mix_PlayMusic,    Mix_Volume,      Mix_VolumeMusic, Mix_Pause,      Mix_PauseMusic,
        Mix_Resume,       Mix_ResumeMusic, Mix_HaltChannel, Mix_HaltMusic,  Mix_Playing,
        Mix_PlayingMusic, Mix_Paused,      Mix_PausedMusic};
    return &linked;
}

} // namespace engine
