// Start-up benchmark: the game against a minimal SDL2 program (window, renderer, one small SVG,
// present, quit: bare_sdl.cpp), run in turns on the same display, to the first presented frame
// and to the end of the process, once with SDL's dummy sound driver and once with the platform's;
// with the processor time and the peak memory of each run.
//
// Each run is timed from just before the program is started to the moment its "first frame"
// line arrives on the pipe from its stdout, so the dynamic loader, SDL, the window and GL
// context, the game's data and its first frame all count. The game is then told to quit
// (SIGTERM, which SDL turns into a quit); the bare program quits by itself. The exit time is
// when the process is gone. One warm-up pair runs first and is not counted. The order inside a
// pair alternates, so a slow drift of the machine does not favour either program.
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

struct Times {
    double first_frame = -1; // ms from start to the "first frame" line; negative: none came
    double exit = -1;        // ms from start to the process gone
    double cpu = 0;          // ms of processor time, user and system
    double peak_mb = 0;      // its largest resident set
};

// Starts `args` and times it; the game is told to quit once its first frame is on screen.
Times run(const std::vector<std::string>& args, bool stop_after) {
    Times t;
    int out[2];
    if (pipe(out) != 0) return t;
    auto start = clock_type::now();
    auto since = [&] { return std::chrono::duration<double, std::milli>(clock_type::now() - start).count(); };
    pid_t pid = fork();
    if (pid < 0) return t;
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
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("first frame") != std::string::npos) {
            t.first_frame = since();
            break;
        }
    }
    if (t.first_frame >= 0 && stop_after) kill(pid, SIGTERM);
    // Drain the rest so the program never blocks on a full pipe while it quits.
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.exit = since();
    auto ms = [](timeval v) {
        return static_cast<double>(v.tv_sec) * 1000 + static_cast<double>(v.tv_usec) / 1000;
    };
    t.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    t.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
    return t;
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

    // With SDL's dummy driver (what tests and CI use) and with the platform's own drivers.
    for (const char* driver : {"dummy", ""}) {
        if (*driver)
            setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        std::printf("%s sound driver:\n", *driver ? "SDL's dummy" : "the platform's");
        std::printf("%-6s %14s %14s %14s %14s %7s\n", "pair", "game 1st ms", "bare 1st ms", "game exit ms",
                    "bare exit ms", "ratio");
        std::vector<double> game_first, bare_first, game_exit, bare_exit, ratios, game_cpu, bare_cpu, game_mb,
            bare_mb;
        for (int i = 0; i <= pairs; ++i) {
            Times g, b;
            if (i % 2 == 0) {
                g = run(game, true);
                b = run(bare, false);
            } else {
                b = run(bare, false);
                g = run(game, true);
            }
            if (g.first_frame < 0 || b.first_frame < 0) {
                std::fprintf(stderr, "startup_bench: %s never said \"first frame\"\n",
                             g.first_frame < 0 ? "the game" : "bare_sdl");
                return 1;
            }
            if (i == 0) continue; // warm-up
            game_first.push_back(g.first_frame);
            bare_first.push_back(b.first_frame);
            game_exit.push_back(g.exit);
            bare_exit.push_back(b.exit);
            ratios.push_back(g.exit / b.exit);
            game_cpu.push_back(g.cpu);
            bare_cpu.push_back(b.cpu);
            game_mb.push_back(g.peak_mb);
            bare_mb.push_back(b.peak_mb);
            std::printf("%-6d %14.1f %14.1f %14.1f %14.1f %7.2f\n", i, g.first_frame, b.first_frame, g.exit,
                        b.exit, g.exit / b.exit);
        }
        std::printf("median: first frame game %.1f ms, bare %.1f ms; exit game %.1f ms, bare %.1f ms; "
                    "exit ratio %.2f (median of %d pairs)\n",
                    median(game_first), median(bare_first), median(game_exit), median(bare_exit),
                    median(ratios), pairs);
        std::printf(
            "median: processor time game %.1f ms, bare %.1f ms; peak memory game %.1f MB, bare %.1f MB\n\n",
            median(game_cpu), median(bare_cpu), median(game_mb), median(bare_mb));
        // One line for bench/run.
        std::printf("figures %s: %.1f %.1f %.1f %.1f %.2f %.1f %.1f %.1f %.1f\n\n",
                    *driver ? "dummy" : "platform", median(game_first), median(bare_first), median(game_exit),
                    median(bare_exit), median(ratios), median(game_cpu), median(bare_cpu), median(game_mb),
                    median(bare_mb));
    }
    return 0;
}
