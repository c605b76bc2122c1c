// What differs between platforms in how the SDL backend meets its drivers, chosen by CMake as one
// file per platform: platform_linux.cpp (desktop Linux) and platform_other.cpp (the rest).
#pragma once

#include <string>

namespace engine {

// Whether a window needs DISPLAY or WAYLAND_DISPLAY set: without them SDL would fall back to its
// offscreen driver and the game would run unseen.
bool window_needs_desktop();

// Whether a sound driver is worth trying for a real device (not SDL's file writer or its silence).
bool sound_driver_worth_trying(const std::string& driver);

// Silences a sound driver's own error lines on stderr before it is tried: the one line that
// matters when no device opens is ours.
void quiet_sound_driver(const std::string& driver);

// Asks the graphics driver, before the first window, for contexts whose presents can be asked to
// keep what was drawn (on X11, EGL's: GLX promises nothing of the kind).
void prefer_contexts_that_keep_frames();

// Asks the current context's window surface to keep what was drawn into it after each present;
// true when the driver promises it, so that a frame need draw only what changed, straight into the
// window. Called after a renderer is made; false wherever the context is not EGL's.
bool keep_frames_after_present();

} // namespace engine
