// The click of a control that may be followed by a scene change.
#pragma once

#include "engine/audio.h"

namespace game::scene_flow {

// Plays the source's clip once. A one-shot plays to its end, where a sound started with play()
// would stop with its source when the scene goes, cutting a click that leads to a scene change
// after a frame or two.
inline void play_click(engine::AudioSource& source) {
    source.play_one_shot(source.clip);
}

} // namespace game::scene_flow
