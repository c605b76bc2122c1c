/*
 * Drives one backend voice per source and remembers its number. Pausing, resuming, stopping and
 * destruction act on that voice, while one-shots drop the number they get and so can't be paused
 * or stopped from here.
 */
#include "engine/audio.h"

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

void AudioSource::describe(ComponentInfo<AudioSource>& info) {
    info.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("play_on_start", &AudioSource::play_on_start)
        .field("volume", &AudioSource::volume);
}

AudioSource::~AudioSource() {
    if (voice_) world().backend().audio().stop(voice_);
}

void AudioSource::scene_start() {
    if (play_on_start) play();
}

void AudioSource::play() {
    auto& out = world().backend().audio();
    // Resuming relies on playing() still holding for a paused voice; when it doesn't, the code
    // below starts the clip as a new voice, stopping the old one first.
    if (paused_ && voice_ && out.playing(voice_)) {
        paused_ = false;
        out.resume(voice_);
        return;
    }
    paused_ = false;
    if (voice_) out.stop(voice_);
    voice_ = clip ? world().play_sound(*clip, object(), loop, volume) : 0;
}

void AudioSource::pause() {
    if (!voice_ || paused_) return;
    paused_ = true;
    world().backend().audio().pause(voice_);
}

void AudioSource::stop() {
    if (voice_) world().backend().audio().stop(voice_);
    voice_ = 0;
    paused_ = false;
}

void AudioSource::play_one_shot(const AudioClip* one_shot) {
    if (one_shot) world().play_sound(*one_shot, object(), false, volume);
}

bool AudioSource::is_playing() const {
    return voice_ && !paused_ && world().backend().audio().playing(voice_);
}

} // namespace engine
