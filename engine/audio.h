// Audio: clips, audio sources, and the output a backend provides.
//
// play() starts the source's clip (looping if `loop`), or resumes it where pause() left it.
// play_one_shot() plays a clip once over whatever the source plays. Sounds a source started with
// play() stop when the source goes (with its scene); one-shots play to their end.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    std::string path; // relative to the assets folder
};

// What a backend does with sounds. Voices are numbers it hands out; 0 is none.
class AudioOut {
  public:
    virtual ~AudioOut() = default;
    virtual int start(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void stop(int voice) = 0;
    virtual bool playing(int voice) const = 0;
    // The app went to the background: every sound stops where it is; resume_all() lets on exactly
    // those that were playing (a sound paused by the game stays paused).
    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
};

class AudioSource : public Component {
  public:
    static void describe(ComponentInfo<AudioSource>& info);
    ~AudioSource() override;

    const AudioClip* clip = nullptr; // "clip": asset path
    bool loop = false;               // "loop"
    bool play_on_start = false;      // "play_on_start": play when the object first becomes active
    float volume = 1;                // "volume": 0 to 1

    void play();
    void pause();
    void stop();
    void play_one_shot(const AudioClip* one_shot);
    bool is_playing() const;

    void scene_start() override;

  private:
    int voice_ = 0;
    bool paused_ = false;
};

} // namespace engine
