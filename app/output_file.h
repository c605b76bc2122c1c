// Files the program writes (the trace, the log, a script's dump and screenshot): refused before
// they are opened when writing could wait for good.
#pragma once

#include <string>

namespace app {

// Why `path` cannot be written without the program waiting on it, or "" when it can: a FIFO with
// no reader (opening it would wait for one), a folder, a socket. A regular file, a missing one,
// a terminal, /dev/null and a pipe someone reads (/dev/stdout in a pipeline) are fine.
std::string output_problem(const std::string& path);

} // namespace app
