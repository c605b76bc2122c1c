// Desktop Linux's driver quirks (platform.h): a window needs a desktop, sndio is ALSA again and
// reports its own failure on stderr, ALSA reports every device it fails to open with lines of its
// own on stderr, and only EGL's contexts can be asked to keep their frame after a present.
#include "engine/sdl/platform.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdint>

namespace engine {

namespace {

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// The few EGL names needed, as EGL defines them.
using EglDisplay = void*;
using EglSurface = void*;
using EglInt = std::int32_t;
constexpr EglInt egl_draw = 0x3059, egl_swap_behavior = 0x3093, egl_buffer_preserved = 0x3094;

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

// SDL's X11 driver makes GLX contexts unless told otherwise; a variable already set wins. (Wayland's
// contexts are EGL's anyway.) Only where the EGL library is installed (nothing else needs it): left
// open for SDL, which would load it next.
void prefer_contexts_that_keep_frames() {
    if (dlopen("libEGL.so.1", RTLD_LAZY))
        SDL_SetHintWithPriority("SDL_VIDEO_X11_FORCE_EGL", "1", SDL_HINT_DEFAULT);
}

// Through the EGL library SDL loaded, if it did: nothing is loaded for a GLX or software renderer.
bool keep_frames_after_present() {
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!egl) return false;
    using GetDisplay = EglDisplay (*)();
    using GetSurface = EglSurface (*)(EglInt);
    using SurfaceAttrib = unsigned (*)(EglDisplay, EglSurface, EglInt, EglInt);
    using QuerySurface = unsigned (*)(EglDisplay, EglSurface, EglInt, EglInt*);
    auto get_display = reinterpret_cast<GetDisplay>(dlsym(egl, "eglGetCurrentDisplay"));
    auto get_surface = reinterpret_cast<GetSurface>(dlsym(egl, "eglGetCurrentSurface"));
    auto set = reinterpret_cast<SurfaceAttrib>(dlsym(egl, "eglSurfaceAttrib"));
    auto query = reinterpret_cast<QuerySurface>(dlsym(egl, "eglQuerySurface"));
    bool kept = false;
    if (get_display && get_surface && set && query) {
        EglDisplay display = get_display();
        EglSurface surface = display ? get_surface(egl_draw) : nullptr;
        EglInt behaviour = 0;
        // A surface whose configuration cannot keep its frame refuses; the query confirms.
        kept = surface && set(display, surface, egl_swap_behavior, egl_buffer_preserved) &&
               query(display, surface, egl_swap_behavior, &behaviour) && behaviour == egl_buffer_preserved;
    }
    dlclose(egl);
    return kept;
}

} // namespace engine
