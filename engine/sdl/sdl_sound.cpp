// The sound of the SDL backend (sdl_sound.h).
#include "engine/sdl/sdl_sound.h"

#include "engine/quoted.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/sound_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

constexpr int first_channels = 32;
constexpr int max_channels = 256;
// SDL's dummy sound driver plays nothing: its thread sleeps a buffer's length each turn, and
// closing the device waits for that thread (about 60 ms with 1024 frames, most of a quick run's
// exit; 6 ms with 128). With nothing to be heard behind it, a small buffer costs nothing.
constexpr int dummy_chunk = 128;

bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

} // namespace

SdlSound::~SdlSound() {
    if (open_) {
        mix_->HaltChannel(-1);
        mix_->HaltMusic();
        for (auto& [path, c] : chunks_)
            if (c) mix_->FreeChunk(c);
        for (auto& [path, m] : streams_)
            if (m) mix_->FreeMusic(m);
        mix_->CloseAudio();
    }
    if (mix_) mix_->Quit();
}

// The driver asked for (options, dummy when headless, SDL_AUDIODRIVER), else each of the
// platform's drivers in SDL's order until one opens. None: one line, and the game plays on muted
// (sounds are still reported to the world's sinks, which never see the device).
void SdlSound::plan_drivers() {
    planned_ = true;
    std::string why;
    mix_ = load_mixer(why);
    if (!mix_) {
        log_.say("sound: SDL_mixer could not be loaded: " + why);
        return; // no driver to try
    }
    if (!options_.audio_driver.empty())
        drivers_.push_back(options_.audio_driver);
    else if (options_.headless)
        drivers_.emplace_back("dummy");
    else if (set("SDL_AUDIODRIVER"))
        drivers_.emplace_back(std::getenv("SDL_AUDIODRIVER"));
    else
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
            if (std::string d = SDL_GetAudioDriver(i); sound_driver_worth_trying(d)) drivers_.push_back(d);
    for (const std::string& driver : drivers_)
        quiet_sound_driver(driver);
    mix_->Init(MIX_INIT_OGG);
}

void SdlSound::try_next_driver() {
    if (tried_) return;
    if (!planned_) plan_drivers();
    if (next_driver_ < drivers_.size()) {
        const std::string& driver = drivers_[next_driver_++];
        // Each try names its driver over any earlier one.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, driver == "dummy" ? dummy_chunk : 1024) == 0) {
                opened();
                return;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (next_driver_ < drivers_.size()) return;
    tried_ = true;
    waiting_.clear();
    log_.say("no sound device: playing without sound");
}

void SdlSound::opened() {
    tried_ = open_ = true;
    channel_voice_.assign(static_cast<std::size_t>(mix_->AllocateChannels(first_channels)), 0);
    for (const Waiting& w : std::exchange(waiting_, {})) {
        int ch = play(w.path, w.loop, w.volume, w.voice) > 0 ? channel_of(w.voice) : -1;
        bool stream = w.voice == stream_voice_;
        if (w.paused || w.held) {
            if (stream) mix_->PauseMusic();
            if (ch >= 0) mix_->Pause(ch);
        }
        if (w.held && stream) stream_held_ = true;
        if (w.held && ch >= 0) held_.push_back(ch);
    }
}

void SdlSound::try_device() {
    while (!tried_)
        try_next_driver();
}

SdlSound::Waiting* SdlSound::waiting(int voice) {
    for (Waiting& w : waiting_)
        if (w.voice == voice) return &w;
    return nullptr;
}

int SdlSound::channel_of(int voice) const {
    if (voice <= 0) return -1;
    for (std::size_t ch = 0; ch < channel_voice_.size(); ++ch)
        if (channel_voice_[ch] == voice) return static_cast<int>(ch);
    return -1;
}

std::string SdlSound::file_of(const std::string& path) const {
    return options_.assets.empty() ? path : options_.assets + "/" + path;
}

Mix_Music* SdlSound::stream(const std::string& path) {
    if (stream_voice_ != 0 && mix_->PlayingMusic()) return nullptr; // the stream is taken
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ogg") != 0) return nullptr;
    if (auto it = streams_.find(path); it != streams_.end()) return it->second;
    Mix_Music* m = nullptr;
    // One that is no Ogg Vorbis is left to the clip's checks, which say why.
    if (stream_problem(file_of(path)).empty())
        if (SDL_RWops* rw = SDL_RWFromFile(file_of(path).c_str(), "rb")) m = mix_->LoadMUS_RW(rw, 1);
    streams_.emplace(path, m);
    return m;
}

Mix_Chunk* SdlSound::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    std::string file = file_of(path);
    Mix_Chunk* c = nullptr;
    std::string why = sound_problem(file);
    if (SDL_RWops* rw = why.empty() ? SDL_RWFromFile(file.c_str(), "rb") : nullptr)
        c = mix_->LoadWAV_RW(rw, 1);
    if (!c)
        log_.say("sound " + quoted_name(path) +
                 " could not be loaded: " + (why.empty() ? Mix_GetError() : why));
    chunks_.emplace(path, c);
    return c;
}

int SdlSound::start(const AudioClip& clip, bool loop, float volume) {
    if (!tried_) {
        waiting_.push_back({next_voice_, clip.path, loop, volume});
        return next_voice_++;
    }
    return open_ ? play(clip.path, loop, volume, next_voice_++) : 0;
}

// Fresh ids for every start: a stale id never controls the channel's next sound.
int SdlSound::play(const std::string& path, bool loop, float volume, int voice) {
    if (Mix_Music* m = stream(path); m && mix_->PlayMusic(m, loop ? -1 : 1) == 0) {
        mix_->VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        stream_voice_ = voice;
        return stream_voice_;
    }
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    int ch = mix_->PlayChannel(-1, c, loop ? -1 : 0);
    while (ch < 0 && static_cast<int>(channel_voice_.size()) < max_channels) {
        // Every channel busy: open more rather than drop the sound.
        int n = mix_->AllocateChannels(static_cast<int>(channel_voice_.size()) * 2);
        channel_voice_.resize(static_cast<std::size_t>(n), 0);
        ch = mix_->PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (ch < 0) return 0;
    mix_->Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (static_cast<std::size_t>(ch) >= channel_voice_.size())
        channel_voice_.resize(static_cast<std::size_t>(ch) + 1, 0);
    channel_voice_[static_cast<std::size_t>(ch)] = voice;
    return voice;
}

void SdlSound::pause(int voice) {
    if (Waiting* w = waiting(voice)) w->paused = true;
    if (voice != 0 && voice == stream_voice_) mix_->PauseMusic();
    if (int ch = channel_of(voice); ch >= 0) mix_->Pause(ch);
}

void SdlSound::resume(int voice) {
    if (Waiting* w = waiting(voice)) w->paused = false;
    if (voice != 0 && voice == stream_voice_) mix_->ResumeMusic();
    if (int ch = channel_of(voice); ch >= 0) mix_->Resume(ch);
}

void SdlSound::stop(int voice) {
    std::erase_if(waiting_, [&](const Waiting& w) { return w.voice == voice; });
    if (voice != 0 && voice == stream_voice_) {
        mix_->HaltMusic();
        stream_voice_ = 0;
    }
    if (int ch = channel_of(voice); ch >= 0) {
        mix_->HaltChannel(ch);
        channel_voice_[static_cast<std::size_t>(ch)] = 0;
    }
}

bool SdlSound::playing(int voice) const {
    for (const Waiting& w : waiting_)
        if (w.voice == voice) return true;
    if (voice != 0 && voice == stream_voice_) return mix_->PlayingMusic() != 0;
    int ch = channel_of(voice);
    return ch >= 0 && mix_->Playing(ch) != 0;
}

void SdlSound::pause_all() {
    for (Waiting& w : waiting_)
        w.held = true;
    if (!open_ || !held_.empty() || stream_held_) return;
    for (int ch = 0; ch < static_cast<int>(channel_voice_.size()); ++ch)
        if (mix_->Playing(ch) && !mix_->Paused(ch)) {
            mix_->Pause(ch);
            held_.push_back(ch);
        }
    if (mix_->PlayingMusic() && !mix_->PausedMusic()) {
        mix_->PauseMusic();
        stream_held_ = true;
    }
}

void SdlSound::resume_all() {
    for (Waiting& w : waiting_)
        w.held = false;
    for (int ch : held_)
        mix_->Resume(ch);
    held_.clear();
    if (stream_held_) mix_->ResumeMusic();
    stream_held_ = false;
}

} // namespace engine
