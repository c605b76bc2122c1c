// Start-up benchmark: the game to its first presented frame against a bare SDL2 program (window,
// renderer, one small SVG, present), run in turns on the same display.
//
// Each run is timed from just before the program is started to the moment its "first frame"
// line arrives on the pipe from its stdout, so the dynamic loader, SDL, the window and GL
// context, the game's data and its first frame all count. The game is then told to quit
// (SIGTERM, which SDL turns into a quit) and waited for; the bare program quits by itself. One
// warm-up pair runs first and is not counted. The order inside a pair alternates, so a slow
// drift of the machine does not favour either program.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

// Starts `argv`, returns the milliseconds until a line with "first frame" came on its stdout, or
// a negative number when it ended without one.
double time_to_first_frame(const std::vector<std::string>& args, bool stop_after) {
    int out[2];
    if (pipe(out) != 0) return -1;
    auto start = clock_type::now();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    double ms = -1;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("first frame") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
            break;
        }
    }
    if (ms >= 0 && stop_after) kill(pid, SIGTERM);
    // Drain the rest so the program never blocks on a full pipe while it quits.
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_bench PAIRS DOLLROOM ASSETS_DIR BARE_SDL\n"
                             "  (bench/startup.sh builds both programs and runs this on a display)\n");
        return 2;
    }
    int pairs = std::atoi(argv[1]);
    if (pairs < 1) {
        std::fprintf(stderr, "startup_bench: PAIRS must be a whole number above 0\n");
        return 2;
    }
    std::string assets = argv[3];
    const std::vector<std::string> game = {argv[2], "--assets", assets, "--stats"};
    const std::vector<std::string> bare = {argv[4], assets + "/art/startup/dot.svg"};

    std::vector<double> game_ms, bare_ms, ratios;
    std::printf("%-6s %10s %10s %7s\n", "pair", "game ms", "bare ms", "ratio");
    for (int i = 0; i <= pairs; ++i) {
        double g = 0, b = 0;
        if (i % 2 == 0) {
            g = time_to_first_frame(game, true);
            b = time_to_first_frame(bare, false);
        } else {
            b = time_to_first_frame(bare, false);
            g = time_to_first_frame(game, true);
        }
        if (g < 0 || b < 0) {
            std::fprintf(stderr, "startup_bench: %s never said \"first frame\"\n",
                         g < 0 ? "the game" : "bare_sdl");
            return 1;
        }
        if (i == 0) continue; // warm-up
        game_ms.push_back(g);
        bare_ms.push_back(b);
        ratios.push_back(g / b);
        std::printf("%-6d %10.1f %10.1f %7.2f\n", i, g, b, g / b);
    }
    std::printf("median: game %.1f ms, bare SDL program %.1f ms, ratio %.2f (median of %d pairs)\n",
                median(game_ms), median(bare_ms), median(ratios), pairs);
    return 0;
}
