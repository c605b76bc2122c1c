// The monkey: random taps, drags, multi-finger touches and cancels over every scene of the game,
// from a seed, with a checkpoint every few hundred events (every pointer released, home to the
// main menu through the game's own controls, `expect scene main`).
//
// It starts the program as dollroom does (app/program.h), plays it headless exactly as a script
// does, and writes everything it does as a script, so any run can be replayed with
// `dollroom --script`. The playing runs in a child process; when the child fails (a checkpoint
// that does not hold, a crash, a sanitizer report), the parent cuts the recorded script down,
// replaying candidates with the dollroom program, and prints the seed and the shortest script
// that still fails the same way.
//
// Its options are the ones usage() prints.
#include "app/options.h"
#include "app/program.h"
#include "app/script.h"
#include "engine/camera.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Config {
    std::string program; // the dollroom program, for replays
    fs::path assets = DOLLROOM_ASSETS;
    int width = 320, height = 180;
    int every = 300;  // events between checkpoints
    bool draw = true; // off: frames are not drawn (long runs; the game plays the same)
    fs::path out = ".";
    std::uint64_t seed = 0;
    long events = 0;

    std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
    fs::path script() const { return out / ("monkey-" + std::to_string(seed) + ".script"); }
};

class SceneCount : public engine::EventSink {
  public:
    void scene_started(const std::string& name) override { ++started[name]; }
    std::map<std::string, int> started;
};

class Monkey {
  public:
    Monkey(const Config& config, engine::World& world, app::ScriptRunner& runner, std::ostream& script)
        : config_(config), world_(world), runner_(runner), script_(script), random_(config.seed) {}

    // Plays the events; false at the first checkpoint that does not hold or step that fails.
    bool run() {
        for (long done = 0; done < config_.events;) {
            long stretch = std::min<long>(config_.every, config_.events - done);
            for (long i = 0; i < stretch; ++i)
                if (!random_event()) return false;
            done += stretch;
            if (!checkpoint()) return false;
            ++checkpoints_;
        }
        return true;
    }
    int checkpoints() const { return checkpoints_; }

  private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // Writes the line to the recorded script, then runs it; false when it failed.
    bool emit(const std::string& line) {
        script_ << line << '\n' << std::flush;
        app::Script parsed = app::parse_script(line);
        if (!parsed.errors.empty() || parsed.commands.size() != 1) {
            std::cerr << "monkey: wrote a line the script parser refuses: " << line << "\n";
            return false;
        }
        parsed.commands[0].line = ++line_;
        return runner_.run(parsed.commands) == 0;
    }

    // Over a control of the scene most of the time, else anywhere (a little past the edges too).
    std::string point() {
        std::vector<engine::Vec2> targets;
        if (engine::Scene* scene = world_.scene())
            scene->walk([&](engine::Object& o) {
                auto* box = o.get<engine::BoxCollider>();
                if (box && box->enabled() && o.active_in_hierarchy())
                    if (auto p = app::screen_point(world_, o)) targets.push_back(*p);
            });
        float x, y;
        if (!targets.empty() && pick(10) < 7) {
            engine::Vec2 t = targets[static_cast<std::size_t>(pick(static_cast<int>(targets.size())))];
            x = t.x + static_cast<float>(pick(21) - 10);
            y = t.y + static_cast<float>(pick(21) - 10);
        } else {
            x = static_cast<float>(pick(config_.width + 20) - 10);
            y = static_cast<float>(pick(config_.height + 20) - 10);
        }
        auto whole = [](float v) {
            return std::to_string(std::isfinite(v) ? std::lround(std::clamp(v, -1e4f, 1e4f)) : 0);
        };
        return whole(x) + " " + whole(y);
    }

    bool random_event() {
        bool ok = true;
        if (pick(100) < 40) {
            if (!mouse_down_) {
                ok = emit("mouse-down " + point());
                mouse_down_ = true;
            } else if (pick(2) == 0) {
                ok = emit("mouse-move " + point());
            } else {
                ok = emit("mouse-up");
                mouse_down_ = false;
            }
        } else {
            int f = 1 + pick(4);
            bool& down = finger_down_[f];
            std::string id = std::to_string(f);
            if (!down) {
                ok = emit("touch-down " + id + " " + point());
                down = true;
            } else if (int r = pick(10); r < 4) {
                ok = emit("touch-move " + id + " " + point());
            } else {
                ok = emit((r < 8 ? "touch-up " : "touch-cancel ") + id);
                down = false;
            }
        }
        if (!ok) return false;
        // Time: mostly a frame or a few, now and then long enough for a hold or a timer to end.
        int r = pick(100);
        if (r < 40) return true;
        if (r < 80) return emit("frames 1");
        if (r < 98) return emit("frames " + std::to_string(2 + pick(7)));
        return emit("wait " + std::to_string(pick(4)) + "." + std::to_string(pick(10)));
    }

    bool checkpoint() {
        script_ << "# checkpoint " << checkpoints_ + 1 << "\n";
        ++line_;
        if (mouse_down_ && !emit("mouse-up")) return false;
        mouse_down_ = false;
        for (auto& [f, down] : finger_down_)
            if (down && !emit("touch-up " + std::to_string(f))) return false;
        finger_down_.clear();
        if (!emit("frames 2")) return false;
        for (int tries = 0; tries < 8 && world_.scene_name() != "main"; ++tries) {
            std::string scene = world_.scene_name();
            bool ok = true;
            if (scene == "playing scene") {
                engine::Object* loading = world_.find_path("Loading Screen/Loading");
                if (loading && loading->active_in_hierarchy()) ok = emit("wait 2.1");
                ok = ok && emit("click Home") && emit("frames 3");
            } else if (scene == "doll selection") {
                ok = emit("click Back") && emit("frames 3");
            } else {
                ok = emit("wait 0.5"); // the start-up scene moves on by itself
            }
            if (!ok) return false;
        }
        return emit("expect scene main");
    }

    const Config& config_;
    engine::World& world_;
    app::ScriptRunner& runner_;
    std::ostream& script_;
    std::mt19937_64 random_;
    int line_ = 1; // the script's first line is its heading
    int checkpoints_ = 0;
    bool mouse_down_ = false;
    std::map<int, bool> finger_down_;
};

// The child: plays the seed, recording the script. Exit 0 when every checkpoint held.
int play(const Config& config) {
    std::ofstream script(config.script());
    script << "# monkey: seed " << config.seed << ", " << config.events << " events, window " << config.size()
           << "\n";
    // The command line dollroom would be given for this run.
    std::vector<std::string> args = {"--headless", "--size", config.size(), "--assets",
                                     config.assets.string()};
    std::string error;
    std::optional<app::Options> options = app::parse_options(args, error);
    std::unique_ptr<app::Program> program = options ? app::Program::start(*options, error) : nullptr;
    if (!program) {
        std::cerr << "monkey: the program did not start: " << error << "\n";
        return 2;
    }
    engine::World& world = program->world();
    world.set_log_to_stderr(false);
    world.set_drawing(config.draw);
    SceneCount scenes;
    world.add_sink(&scenes);
    std::unique_ptr<app::ScriptRunner> runner = program->start_runner(std::cerr, config.script().string());
    Monkey monkey(config, world, *runner, script);
    bool ok = monkey.run();
    std::cout << "monkey: seed " << config.seed << ": " << (ok ? "" : "FAILED after ") << monkey.checkpoints()
              << " checkpoints held; scenes started:";
    for (auto& [name, n] : scenes.started)
        std::cout << " " << name << " " << n << ",";
    std::cout << " " << world.frame_count() << " frames\n";
    return ok ? 0 : 1;
}

// What a failed replay looks like, so that a cut-down script can be held to failing the same way:
// the sanitizer's summary, or the first failed step without its file and line.
std::string signature(int status, const std::string& err) {
    if (status == 0) return "";
    auto line_at = [&](std::size_t at) { return err.substr(at, err.find('\n', at) - at); };
    if (auto at = err.find("SUMMARY: "); at != std::string::npos) {
        std::string s = line_at(at + 9);
        return s.substr(0, s.find(" ("));
    }
    if (auto at = err.find("runtime error: "); at != std::string::npos) return line_at(at);
    if (auto at = err.find(".script:"); at != std::string::npos) {
        std::string s = line_at(at);
        auto colon = s.find(": ");
        if (colon != std::string::npos) return s.substr(colon + 2);
    }
    return "exit status " + std::to_string(status);
}

struct Replays {
    const Config& config;
    std::string wanted;
    int runs = 0;
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::minutes(10);

    bool out_of_time() const { return runs >= 300 || std::chrono::steady_clock::now() > until; }

    std::string replay(const std::vector<std::string>& lines, int& status) {
        ++runs;
        fs::path file = config.out / ("monkey-" + std::to_string(config.seed) + "-try.script");
        fs::path err = config.out / ("monkey-" + std::to_string(config.seed) + "-try.err");
        {
            std::ofstream out(file);
            for (const auto& l : lines)
                out << l << '\n';
        }
        std::string command = "'" + config.program + "' --headless --size " + config.size() + " --assets '" +
                              config.assets.string() + "' --script '" + file.string() + "' >/dev/null 2>'" +
                              err.string() + "'";
        int raw = std::system(command.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        return signature(status, text.str());
    }
    bool fails(const std::vector<std::string>& lines) {
        int status = 0;
        return replay(lines, status) == wanted;
    }
};

// Removes chunks of units while the script still fails the same way (delta debugging).
template <class Unit, class Flatten>
std::vector<Unit> cut_down(std::vector<Unit> units, Replays& replays, Flatten flatten) {
    std::size_t n = 2;
    while (units.size() >= 2 && !replays.out_of_time()) {
        std::size_t chunk = (units.size() + n - 1) / n;
        bool cut = false;
        for (std::size_t start = 0; start < units.size() && !replays.out_of_time(); start += chunk) {
            std::vector<Unit> rest(units.begin(), units.begin() + static_cast<long>(start));
            rest.insert(rest.end(), units.begin() + static_cast<long>(std::min(start + chunk, units.size())),
                        units.end());
            if (replays.fails(flatten(rest))) {
                units = std::move(rest);
                n = std::max<std::size_t>(n - 1, 2);
                cut = true;
                break;
            }
        }
        if (!cut) {
            if (n >= units.size()) break;
            n = std::min(units.size(), n * 2);
        }
    }
    return units;
}

int shrink(const Config& config) {
    std::vector<std::vector<std::string>> segments(1);
    {
        std::ifstream in(config.script());
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("# checkpoint")) continue;
            if (line.starts_with("#")) continue;
            segments.back().push_back(line);
            if (line == "expect scene main") segments.emplace_back();
        }
    }
    auto flatten = [](const std::vector<std::vector<std::string>>& s) {
        std::vector<std::string> lines;
        for (const auto& seg : s)
            lines.insert(lines.end(), seg.begin(), seg.end());
        return lines;
    };
    Replays replays{config, ""};
    int status = 0;
    replays.wanted = replays.replay(flatten(segments), status);
    std::cout << "monkey: seed " << config.seed << " failed; the script is " << config.script() << "\n";
    if (replays.wanted.empty()) {
        std::cout << "monkey: the recorded script passes when replayed (the failure depends on timing)\n";
        return 1;
    }
    std::cout << "monkey: replayed, it fails with: " << replays.wanted << "\nmonkey: cutting it down...\n";
    segments = cut_down(segments, replays, flatten);
    std::vector<std::string> lines = cut_down(flatten(segments), replays, [](const auto& l) { return l; });
    fs::path shortest = config.out / ("monkey-" + std::to_string(config.seed) + "-shortest.script");
    std::ofstream out(shortest);
    std::cout << "monkey: seed " << config.seed << ", the shortest script found (" << lines.size()
              << " lines, " << replays.runs << " replays), in " << shortest << ":\n";
    for (const auto& l : lines) {
        out << l << '\n';
        std::cout << "  " << app::printable(l) << '\n';
    }
    std::cout << "monkey: replay it with: " << config.program << " --headless --size " << config.size()
              << " --script " << shortest << "\n";
    return 1;
}

int usage() {
    std::cerr
        << "usage: dollroom_monkey --program DOLLROOM [--assets DIR] [--size WxH] [--every N] [--out DIR]\n"
           "                       [--no-draw] SEED EVENTS\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Config config;
    std::vector<std::string> args(argv + 1, argv + argc), plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool has_value = i + 1 < args.size();
        if (args[i] == "--program" && has_value)
            config.program = args[++i];
        else if (args[i] == "--size" && has_value) {
            if (std::sscanf(args[++i].c_str(), "%dx%d", &config.width, &config.height) != 2) return usage();
        } else if (args[i] == "--every" && has_value)
            config.every = std::max(1, std::atoi(args[++i].c_str()));
        else if (args[i] == "--out" && has_value)
            config.out = args[++i];
        else if (args[i] == "--no-draw")
            config.draw = false;
        else if (args[i] == "--assets" && has_value)
            config.assets = args[++i];
        else
            plain.push_back(args[i]);
    }
    if (plain.size() != 2 || config.program.empty()) return usage();
    config.seed = std::strtoull(plain[0].c_str(), nullptr, 10);
    config.events = std::atol(plain[1].c_str());
    fs::create_directories(config.out);

    std::cout.flush();
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        int status = 1;
        try {
            status = play(config);
        } catch (const std::exception& e) {
            std::cerr << "monkey: " << e.what() << "\n";
        }
        std::cout.flush();
        std::exit(status);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return 0;
    return shrink(config);
}
