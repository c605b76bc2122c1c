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

} // namespace engine
