#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace app {

std::string output_problem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ""; // a new file, or one opening will say why
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    if (S_ISFIFO(st.st_mode)) {
        // Opening a FIFO to write waits until something opens it to read; without blocking, the
        // open fails at once when nothing does.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == ENXIO ? "it is a FIFO that nothing reads, so writing would wait for good"
                                  : "it is a FIFO that cannot be opened";
        ::close(fd);
    }
    return "";
}

} // namespace app
