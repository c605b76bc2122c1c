// The platforms other than desktop Linux (platform.h): no quirks to work around.
#include "engine/sdl/platform.h"

namespace engine {

bool window_needs_desktop() {
    return false;
}

bool sound_driver_worth_trying(const std::string& driver) {
    return driver != "disk" && driver != "dummy";
}

void quiet_sound_driver(const std::string&) {}

void prefer_contexts_that_keep_frames() {}

bool keep_frames_after_present() {
    return false;
}

} // namespace engine
