// Desktop Linux's driver quirks (platform.h): a window needs a desktop, sndio is ALSA again and
// reports its own failure on stderr, and ALSA reports every device it fails to open with lines of
// its own on stderr.
#include "engine/sdl/platform.h"

#include <dlfcn.h>

namespace engine {

namespace {

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

} // namespace

bool window_needs_desktop() {
    return true;
}

bool sound_driver_worth_trying(const std::string& driver) {
    return driver != "disk" && driver != "dummy" && driver != "sndio";
}

// SDL loads the library itself, so the handler is set through the same copy.
void quiet_sound_driver(const std::string& driver) {
    if (driver != "alsa") return;
    // Kept loaded: SDL's own dlopen of it later must find the handler in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set_handler(say_nothing);
}

} // namespace engine
