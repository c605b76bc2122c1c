// The dollroom program's command line (docs/script-format.md lists the options).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string script;
    std::optional<double> fixed_step; // seconds per frame for both clocks
    std::string trace;
    std::string log;
    std::string assets; // empty: found from the program's own place (app/program.cpp)
    int width = 1280;
    int height = 720;
    std::string scene; // empty: the build's first scene
    bool multi_touch = true;
    bool stats = false; // frame-time statistics at exit and as the trace's closing line
    // Pixels at the window's edges hidden by a notch or home indicator: left, top, right, bottom.
    std::array<float, 4> insets{};
    bool help = false;
    // Not a command-line option: the browser's start, spread over frames so the page answers
    // input meanwhile (app/web_main.cpp). The first scene is built and the renderer opens in
    // frames of their own, the first frame is shown once its pictures are textures (made over the
    // frames before it), and the scenes after the first are read and then built and checked, a
    // frame for each, after it.
    bool spread_start = false;
};

// A window is 64 pixels a side at least, and no larger than an 8K display (7680x4320, either way
// up) in pixels, each side within what every renderer's textures hold: a larger one costs
// gigabytes for its frames and is shown by no screen.
inline constexpr int min_window_side = 64;
inline constexpr int max_window_side = 8192;
inline constexpr double max_window_pixels = 7680.0 * 4320.0;
// Whether a window of this many pixels is allowed (whole numbers within the bounds above).
bool window_size_ok(double width, double height);
// The bounds in words, for messages: "(64 to 8192 a side, 7680x4320 pixels at most)".
extern const std::string window_size_rule;

// Parses the arguments after the program name; nullopt with `error` set for a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
std::string usage();

} // namespace app
