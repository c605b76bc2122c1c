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
    // input meanwhile (app/web_main.cpp). The renderer opens in a frame of its own before the
    // first, and the scenes after the first are built and checked one a frame after it.
    bool spread_start = false;
};

// Parses the arguments after the program name; nullopt with `error` set for a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
std::string usage();

} // namespace app
