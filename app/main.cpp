// dollroom: plays the game in a window, or runs it headless from a script.
//
// Start-up: read the options and the script (a bad one stops here, exit 2), find the assets,
// open SDL, build every scene of the build once (bad data stops here, exit 2), start the first
// scene (or --scene) with frame 0, then either run the script or loop frames until the window
// closes.
#include "app/build_list.h"
#include "app/options.h"
#include "app/script.h"
#include "app/trace.h"
#include "engine/sdl/sdl_backend.h"
#include "game/platform/registration.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The game's assets: next to the source tree the program was built in, else the source path
// compiled in, else ./assets.
fs::path find_assets() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "assets/scenes/build.json", ec)) return dir / "assets";
            if (dir == dir.root_path()) break;
        }
#ifdef DOLLROOM_SOURCE_ASSETS
    if (fs::is_regular_file(fs::path(DOLLROOM_SOURCE_ASSETS) / "scenes/build.json", ec))
        return DOLLROOM_SOURCE_ASSETS;
#endif
    return "assets";
}

class SdlHost : public app::ScriptHost {
  public:
    explicit SdlHost(engine::SdlBackend& backend) : backend_(backend) {}
    void inject(const engine::InputEvent& e) override { backend_.inject(e); }
    bool screenshot(const std::string& file, std::string& error) override {
        return backend_.screenshot(file, error);
    }

  private:
    engine::SdlBackend& backend_;
};

int fail(const std::string& message) {
    std::cerr << "dollroom: " << message << "\n";
    return 2;
}

int run(const app::Options& options) {
    app::Script script;
    bool scripted = !options.script.empty();
    if (scripted) {
        std::ifstream in(options.script);
        if (!in) return fail("cannot read script \"" + options.script + "\"");
        std::stringstream text;
        text << in.rdbuf();
        script = app::parse_script(text.str());
        for (const auto& e : script.errors)
            std::cerr << options.script << ":" << e.line << ": " << e.why << "\n";
        if (!script.errors.empty()) return 2;
    }

    fs::path assets = options.assets.empty() ? find_assets() : fs::path(options.assets);
    if (!fs::is_regular_file(assets / "scenes/build.json"))
        return fail("no scenes/build.json in the assets folder \"" + assets.string() +
                    "\" (set it with --assets DIR)");

    std::ofstream trace_file, log_file;
    if (!options.trace.empty()) {
        trace_file.open(options.trace);
        if (!trace_file) return fail("cannot write trace file \"" + options.trace + "\"");
    }
    if (!options.log.empty()) {
        log_file.open(options.log);
        if (!log_file) return fail("cannot write log file \"" + options.log + "\"");
    }

    std::unique_ptr<engine::SdlBackend> backend;
    try {
        engine::SdlOptions so;
        so.headless = options.headless;
        so.width = options.width;
        so.height = options.height;
        so.assets = assets.string();
        backend = std::make_unique<engine::SdlBackend>(so);
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    engine::Registry registry;
    game::register_all(registry);
    engine::Assets store(assets);
    engine::World world(registry, *backend, store);
    app::LogFile log_sink(log_file);
    app::TraceWriter trace_sink(trace_file, world);
    if (log_file.is_open()) world.add_sink(&log_sink);
    if (trace_file.is_open()) world.add_sink(&trace_sink);
    backend->set_log([&world](const std::string& line) { world.log(line); });
    world.input().set_multi_touch(options.multi_touch);

    try {
        app::load_build(world, assets);
        std::string first = options.scene.empty() ? world.first_scene() : options.scene;
        if (!world.has_scene(first))
            return fail("no scene \"" + first + "\" in " + (assets / "scenes/build.json").string());
        world.load_scene(first);

        if (scripted) {
            double step = options.fixed_step.value_or(1.0 / 60);
            world.frame(step); // frame 0: the first scene starts
            SdlHost host(*backend);
            app::ScriptRunner runner(world, host, step, std::cerr, options.script);
            int failures = runner.run(script.commands);
            if (failures > 0) std::cerr << options.script << ": " << failures << " failed step(s)\n";
            return failures > 0 ? 1 : 0;
        }

        using clock = std::chrono::steady_clock;
        constexpr double frame_budget = 1.0 / 60;
        auto last = clock::now();
        world.frame(0);
        while (!world.quit_requested()) {
            auto now = clock::now();
            double real = std::chrono::duration<double>(now - last).count();
            last = now;
            // A stall (a dragged window, a breakpoint) never becomes one huge step of game time;
            // the real-time clock still counts all of it.
            if (options.fixed_step)
                world.frame(*options.fixed_step);
            else
                world.frame(std::min(real, 0.1), real);
            double spent = std::chrono::duration<double>(clock::now() - now).count();
            if (spent < frame_budget)
                std::this_thread::sleep_for(std::chrono::duration<double>(frame_budget - spent));
        }
        return 0;
    } catch (const engine::DataError& e) {
        return fail(e.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parse_options(args, error);
    if (!options) {
        std::cerr << "dollroom: " << error << "\n" << app::usage();
        return 2;
    }
    if (options->help) {
        std::cout << app::usage();
        return 0;
    }
    return run(*options);
}
