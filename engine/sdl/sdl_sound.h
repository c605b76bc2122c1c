// The SDL backend's sound: the device, clips cached by path, and voices on SDL_mixer's channels
// with fresh ids for every start. An Ogg Vorbis clip (the music) is streamed, decoded a little at
// a time as it plays, on SDL_mixer's one music stream while that is free; every other clip is
// decoded whole when first played.
#pragma once

#include "engine/audio.h"
#include "engine/sdl/log_queue.h"
#include "engine/sdl/mixer.h"
#include "engine/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

namespace engine {

class SdlSound {
  public:
    SdlSound(const SdlOptions& options, LogQueue& log) : options_(options), log_(log) {}
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;
    // Stops every sound and closes the device.
    ~SdlSound();

    // Tries the device, every driver there is to try, unless that is done: SDL's hints and
    // subsystems are not safe to use from two threads, so it is opened on the thread that calls
    // this.
    void try_device();
    // Tries the next driver (each may take a tenth of a second): in a window the program calls
    // this between frames, so no frame waits for the drivers. Sounds started before the device is
    // tried wait for it, and start when it opens.
    void try_next_driver();
    bool open() const { return open_; }
    bool tried() const { return tried_; }

    int start(const AudioClip& clip, bool loop, float volume);
    void pause(int voice);
    void resume(int voice);
    void stop(int voice);
    bool playing(int voice) const;
    void pause_all();
    void resume_all();

  private:
    // A sound started before the device was tried.
    struct Waiting {
        int voice;
        std::string path;
        bool loop;
        float volume;
        bool paused = false;
        bool held = false; // paused by pause_all()
    };
    void plan_drivers();
    void opened();
    int play(const std::string& path, bool loop, float volume, int voice);
    Waiting* waiting(int voice);
    int channel_of(int voice) const;
    Mix_Chunk* chunk(const std::string& path);
    // The clip as a stream, when it is one to stream and the stream is free; null otherwise.
    Mix_Music* stream(const std::string& path);
    std::string file_of(const std::string& path) const;

    const SdlOptions& options_;
    LogQueue& log_;
    const Mixer* mix_ = nullptr; // loaded when the first driver is tried
    bool tried_ = false;
    bool open_ = false;
    bool planned_ = false;
    std::vector<std::string> drivers_; // to try, in order
    std::size_t next_driver_ = 0;
    std::vector<Waiting> waiting_;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: tried and failed (reported once)
    std::map<std::string, Mix_Music*> streams_; // null: tried and failed (decoded whole then)
    int stream_voice_ = 0;                      // the voice on the music stream, 0 for none
    bool stream_held_ = false;                  // pause_all() stopped the stream
    std::vector<int> channel_voice_;            // voice id playing on each mixer channel, 0 for none
    std::vector<int> held_;                     // channels pause_all() stopped
    int next_voice_ = 1;
};

} // namespace engine
