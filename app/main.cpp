// dollroom: plays the game in a window, or runs it headless from a script.
//
// Start-up (app/program.h): read the options and the script (a bad one stops here, exit 2), find
// the assets, open SDL, build every scene of the build once (bad data stops here, exit 2), start
// the first scene (or --scene) with frame 0, then either run the script or loop frames until the
// window closes; a closed window ends the process once the trace and log are written, leaving the
// rest to the system. The browser's entry point is web_main.cpp.
#include "app/options.h"
#include "app/program.h"
#include "engine/leak_checker.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parse_options(args, error);
    if (!options) {
        std::cerr << "dollroom: " << app::printable(error) << "\n(dollroom --help lists the options)\n";
        return 2;
    }
    if (options->help) {
        std::cout << app::usage();
        return 0;
    }
    auto program = app::Program::start(*options, error);
    if (!program) {
        // Command-line text and data in it are escaped as script errors are.
        if (!error.empty()) std::cerr << "dollroom: " << app::printable(error) << "\n";
        return 2;
    }
    if (program->scripted()) return program->run_script();

    while (program->tick()) {
    }
    int status = program->finish(0);
    // Under a leak checker everything is closed, so that what it finds at exit is a leak.
    if (!engine::leak_checked) {
        // The trace and the log are written and closed: what is left is memory, the window and the
        // graphics driver, which the system takes back with the process at once. Closing them one
        // by one (every texture, the driver's threads and the code it compiled, SDL) keeps the
        // player waiting ~10 ms longer for nothing.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
