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

} // namespace engine
