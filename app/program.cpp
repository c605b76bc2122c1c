#include "app/program.h"

#include "app/build_list.h"
#include "app/frame_stats.h"
#include "app/output_file.h"
#include "app/window_identity.h"
#include "engine/assets.h"
#include "engine/quoted.h"
#include "game/platform/registration.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <iostream>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace app {

namespace fs = std::filesystem;

namespace {

// The places the game's assets may be, relative to the program itself, so that a copied or
// installed program finds its own: the installed layout (program in games/, data in
// share/games/dollroom/), then the build tree's (the build makes app/assets a link to the sources'
// assets/). Empty when the program cannot tell where it is.
std::vector<fs::path> assets_places() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path dir = exe.parent_path();
    return {(dir / "../share/games/dollroom").lexically_normal(), dir / "assets"};
}

// The first of `places` that holds a build list, or nullopt with `error` naming every place tried.
std::optional<fs::path> find_assets(const std::vector<fs::path>& places, std::string& error) {
    std::error_code ec;
    std::string tried;
    for (const fs::path& place : places) {
        if (fs::is_regular_file(place / "scenes/build.json", ec)) return place;
        tried += (tried.empty() ? "" : ", ") + place.string();
    }
    if (places.empty())
        error = "cannot tell where the program is (/proc/self/exe), so no assets folder was found";
    else
        error = "no assets folder with scenes/build.json found; looked in " + tried;
    error += " (set it with --assets DIR)";
    return std::nullopt;
}

using clock_type = std::chrono::steady_clock;

const clock_type::time_point program_start = clock_type::now();

double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

} // namespace

// Runs the program's frames; with --stats it times each one and says on stdout when the first
// is on screen (the start-up benchmark waits for that line).
class FrameTimer {
  public:
    FrameTimer(engine::World& world, const engine::SdlBackend& backend, bool on)
        : world_(world), backend_(backend), on_(on) {}

    void frame(double game_dt, double real_dt) {
        if (!on_) {
            world_.frame(game_dt, real_dt);
            return;
        }
        auto start = clock_type::now();
        world_.frame(game_dt, real_dt);
        double total = seconds_since(start);
        double present = std::min(backend_.last_present_seconds(), total);
        stats_.add(total - present, present, world_.frame_count(), world_.scene_name());
        if (stats_.count() == 1) {
            char line[80];
            std::snprintf(line, sizeof line, "dollroom: first frame on screen %.1f ms after start\n",
                          seconds_since(program_start) * 1000);
            std::cout << line << std::flush;
        }
    }

    // Prints the statistics and closes the trace with them.
    void finish(TraceWriter* trace) const {
        if (!on_) return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024; // ru_maxrss is in KiB
        char peak[64];
        std::snprintf(peak, sizeof peak, "peak memory: %.1f MB\n", peak_mb);
        std::cout << stats_.report() << "frames drawn: " << backend_.frames_shown() << "\n"
                  << peak << std::flush;
        if (!trace) return;
        engine::Json summary = stats_.summary();
        summary["peak_memory_mb"] = peak_mb;
        summary["frames_drawn"] = backend_.frames_shown();
        trace->stats(summary);
    }

  private:
    engine::World& world_;
    const engine::SdlBackend& backend_;
    bool on_;
    FrameStats stats_;
};

namespace {

class SdlHost : public ScriptHost {
  public:
    SdlHost(engine::SdlBackend& backend, FrameTimer& timer) : backend_(backend), timer_(timer) {}
    void inject(const engine::InputEvent& e) override { backend_.inject(e); }
    bool screenshot(const std::string& file, std::string& error) override {
        error = output_problem(file);
        return error.empty() && backend_.screenshot(file, error);
    }
    bool resize(int width, int height, std::string& error) override {
        return backend_.resize(width, height, error);
    }
    void frame(engine::World&, double step) override {
        timer_.frame(step, step);
        backend_.between_frames();
    }

  private:
    engine::SdlBackend& backend_;
    FrameTimer& timer_;
};

} // namespace

std::unique_ptr<Program> Program::start(const Options& options, std::string& error) {
    std::unique_ptr<Program> p(new Program(options));
    if (!p->read_script(error) || !p->find_assets_folder(error) || !p->open_outputs(error) ||
        !p->open_backend(error))
        return nullptr;
    p->make_world();
    if (!options.spread_start && !p->load_first_scene(error)) return nullptr;
    return p;
}

bool Program::read_script(std::string& error) {
    if (!scripted()) return true;
    std::error_code ec;
    std::optional<std::string> text;
    if (fs::is_regular_file(options_.script, ec)) text = engine::read_file(options_.script);
    if (!text) {
        error = "cannot read script " + engine::quoted_name(options_.script) +
                (fs::is_directory(options_.script, ec) ? ": it is a folder, not a file" : "");
        return false;
    }
    Script checked = check_script(*text, script_step());
    for (const auto& e : checked.errors)
        std::cerr << printable(options_.script) << ":" << e.line << ": " << e.why << "\n";
    if (checked.more_errors > 0)
        std::cerr << printable(options_.script) << ": " << checked.more_errors << " more malformed line(s)\n";
    if (!checked.errors.empty()) return false; // said above, line by line
    script_ = std::move(*text);
    return true;
}

bool Program::find_assets_folder(std::string& error) {
    if (options_.assets.empty()) {
        std::optional<fs::path> found = find_assets(assets_places(), error);
        if (!found) return false;
        assets_ = *found;
    } else
        assets_ = options_.assets;
    std::error_code ec;
    // A folder or a list that links to itself reads as none (ELOOP sets ec, never throws); one
    // without the rights to read it is said as such.
    fs::file_status list = fs::status(assets_ / "scenes/build.json", ec);
    if (list.type() == fs::file_type::none && ec != std::errc::too_many_symbolic_link_levels) {
        error = "cannot read the assets folder " + engine::quoted_name(assets_.string()) +
                ": scenes/build.json: " + ec.message();
        return false;
    }
    if (!fs::is_regular_file(list)) {
        error = "no scenes/build.json in the assets folder \"" + assets_.string() +
                "\" (set it with --assets DIR)";
        return false;
    }
    return true;
}

bool Program::open_outputs(std::string& error) {
    for (auto [file, name, what] :
         {std::tuple{&trace_file_, &options_.trace, "trace"}, std::tuple{&log_file_, &options_.log, "log"}}) {
        if (name->empty()) continue;
        std::string why = output_problem(*name);
        if (why.empty()) file->open(*name);
        if (!why.empty() || !*file) {
            error = std::string("cannot write ") + what + " file " + engine::quoted_name(*name) +
                    (why.empty() ? "" : ": " + why);
            return false;
        }
    }
    return true;
}

bool Program::open_backend(std::string& error) {
    try {
        engine::SdlOptions so;
        so.headless = options_.headless;
        // A headless run's frames look the same every time: each waits for its pictures.
        so.wait_for_pictures = options_.headless;
        so.width = options_.width;
        so.height = options_.height;
        so.assets = assets_.string();
        so.window_class = app::window_class;
        so.window_icon_svg = app::window_icon_svg;
        backend_ = std::make_unique<engine::SdlBackend>(so);
        if (options_.spread_start) backend_->spread_first_frame();
        const auto& in = options_.insets;
        backend_->set_insets({in[0], in[1], in[2], in[3]});
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void Program::make_world() {
    game::register_all(registry_);
    store_ = std::make_unique<engine::Assets>(assets_);
    world_ = std::make_unique<engine::World>(registry_, *backend_, *store_);
    engine::World& world = *world_;
    log_sink_ = std::make_unique<LogFile>(log_file_);
    trace_sink_ = std::make_unique<TraceWriter>(trace_file_, world);
    if (log_file_.is_open()) world.add_sink(log_sink_.get());
    if (trace_file_.is_open()) world.add_sink(trace_sink_.get());
    backend_->set_log([&world](const std::string& line) { world.log(line); });
    backend_->set_lifecycle([this](bool background) { background ? pause() : resume(); });
    world.input().set_multi_touch(options_.multi_touch);
    timer_ = std::make_unique<FrameTimer>(world, *backend_, options_.stats);
}

bool Program::load_first_scene(std::string& error) {
    engine::World& world = *world_;
    try {
        std::vector<ListedScene> listed = read_build_list(assets_);
        std::string first = options_.scene.empty() ? listed.front().name : options_.scene;
        auto named = [&](const ListedScene& s) { return s.name == first; };
        if (std::none_of(listed.begin(), listed.end(), named)) {
            std::string known;
            for (const ListedScene& s : listed)
                known += (known.empty() ? "" : ", ") + s.name;
            error = "no scene \"" + first + "\" in " + (assets_ / "scenes/build.json").string() +
                    "; known: " + known;
            return false;
        }
        // The first scene now; a spread start builds the others a frame each once it is on screen.
        add_listed_scene(world, assets_, *std::find_if(listed.begin(), listed.end(), named));
        std::erase_if(listed, named);
        world.load_scene(first);
        // The first scene's pictures are made on the workers while the graphics driver starts.
        world.prefetch_scene(first, true);
        if (options_.spread_start) {
            later_ = std::move(listed);
            return true;
        }
        open_renderer_checking(std::move(listed));
        step_ = StartStep::done;
        start_progress_ = 1;
    } catch (const std::runtime_error& e) { // bad data, or no renderer
        error = e.what();
        return false;
    }
    return true;
}

void Program::open_renderer_checking(std::vector<ListedScene> others) {
    engine::World& world = *world_;
    // The worker has the world, its assets and its registry to itself until get(): this thread
    // only starts the graphics driver meanwhile. The window's size is read here, where SDL lives.
    auto built = std::async(std::launch::async, [&world, assets = assets_, others = std::move(others),
                                                 screen = backend_->screen_size(),
                                                 insets = backend_->insets()] {
        std::vector<engine::World::SceneEntry> scenes;
        for (const ListedScene& s : others)
            scenes.push_back(world.build_scene(s.name, read_listed_scene(assets, s), s.file, screen, insets));
        return scenes;
    });
    std::exception_ptr no_renderer;
    try {
        backend_->open_renderer();
    } catch (const std::runtime_error&) {
        no_renderer = std::current_exception();
    }
    // Bad data is said before a missing renderer, as when the scenes were built first.
    for (engine::World::SceneEntry& s : built.get())
        world.add_scene(std::move(s));
    if (no_renderer) std::rethrow_exception(no_renderer);
}

Program::Program(const Options& options) : options_(options) {}

Program::~Program() {
    // The backend logs into the world, so that ends first; then the world goes, before the
    // backend it draws and plays through.
    if (backend_) backend_->set_log(nullptr);
    world_.reset();
}

int Program::run_script() {
    int failures = start_runner(std::cerr, printable(options_.script))->run(std::string_view(script_));
    if (failures > 0) std::cerr << printable(options_.script) << ": " << failures << " failed step(s)\n";
    return finish(failures > 0 ? 1 : 0);
}

std::unique_ptr<ScriptRunner> Program::start_runner(std::ostream& report, std::string script_name) {
    double step = script_step();
    timer_->frame(step, step); // frame 0: the first scene starts
    host_ = std::make_unique<SdlHost>(*backend_, *timer_);
    return std::make_unique<ScriptRunner>(*world_, *host_, step, report, std::move(script_name));
}

int Program::finish(int status) {
    timer_->finish(trace_file_.is_open() ? trace_sink_.get() : nullptr);
    // A write error (a full disk, /dev/full) may show only when the file is closed.
    for (auto [file, name, what] :
         {std::tuple{&trace_file_, &options_.trace, "trace"}, std::tuple{&log_file_, &options_.log, "log"}}) {
        if (!file->is_open()) continue;
        file->close();
        if (file->fail()) {
            std::cerr << "dollroom: could not write " << what << " file "
                      << printable(engine::quoted_name(*name)) << "\n";
            status = 2;
        }
    }
    return status;
}

bool Program::start_step() {
    try {
        if (step_ == StartStep::scene) {
            std::string error;
            if (!load_first_scene(error)) {
                failure_ = error;
                return false;
            }
            step_ = StartStep::renderer;
        } else if (step_ == StartStep::renderer) {
            backend_->open_renderer();
            step_ = StartStep::pictures;
        } else if (step_ == StartStep::pictures) {
            // The first frame waits for its pictures, made a few a frame meanwhile.
            auto [done, of] = backend_->make_first_pictures();
            if (done == of) {
                step_ = StartStep::done;
                last_.reset(); // a first frame that waited is shown now: no time passed meanwhile
            }
            // The first frame drawn may ask for more than its scene's opening showed: the last
            // tenth is left for it.
            if (of > 0)
                start_progress_ =
                    std::max(start_progress_, 0.9 * static_cast<double>(done) / static_cast<double>(of));
        } else if (!later_.empty() && !next_scene_) {
            next_scene_ = read_listed_scene(assets_, later_.front()); // its file read, in a frame of its own
        } else if (!later_.empty()) {
            ListedScene next = later_.front();
            later_.erase(later_.begin());
            add_listed_scene(*world_, next, std::move(*std::exchange(next_scene_, std::nullopt)));
            world_->prefetch_scene(next.name, false);
        }
    } catch (const std::runtime_error& e) { // bad data, or no renderer
        failure_ = e.what();
        later_.clear();
        next_scene_.reset();
        return false;
    }
    return true;
}

bool Program::frame() {
    if (world_->quit_requested() || !failure_.empty()) return false;
    if (starting()) return start_step(); // a frame of its own, nothing drawn
    if (world_->paused()) {
        // No frame, but the system's events still come in: the one that brings the app back, or
        // the window closing. Input meanwhile is dropped.
        std::vector<engine::InputEvent> dropped;
        bool quit = false;
        backend_->poll(dropped, quit);
        if (quit) world_->request_quit();
        if (world_->paused() || quit) return !quit;
    }
    auto now = Clock::now();
    if (!last_) {
        // Frame 0, or the first frame after a pause: no time has passed.
        last_ = now;
        timer_->frame(0, 0);
        return after_frame();
    }
    double real = std::chrono::duration<double>(now - *last_).count();
    last_ = now;
    // A stall (a dragged window, a breakpoint) never becomes one huge step of game time; the
    // real-time clock still counts all of it. A wait while nothing was due is no stall: game time
    // passes with it, so a sequence waiting on game time wakes when it is due.
    double allowed = std::exchange(allowed_wait_, 0.0);
    if (options_.fixed_step)
        timer_->frame(*options_.fixed_step, *options_.fixed_step);
    else
        timer_->frame(std::min(real, 0.1 + allowed), real);
    return after_frame();
}

bool Program::after_frame() {
    backend_->between_frames();
    // A spread start's first frame that waits for pictures: made in the frames that follow.
    if (backend_->first_frame_waiting())
        step_ = StartStep::pictures;
    else if (!later_.empty() && !start_step())
        return false;
    return !world_->quit_requested();
}

double Program::may_wait() {
    constexpr double forever = std::numeric_limits<double>::infinity();
    if (world_->quit_requested() || !failure_.empty()) return 0;
    if (world_->paused()) return forever;
    if (starting() || !later_.empty()) return 0; // a spread start goes on at once
    double idle = world_->idle_for();
    // A fixed step counts frames, not seconds: only a wait for input alone is safe.
    if (options_.fixed_step && idle < forever) idle = 0;
    allowed_wait_ = idle;
    return idle;
}

bool Program::tick(double longest) {
    constexpr double frame_budget = 1.0 / 60;
    auto started = Clock::now();
    if (!frame()) return false;
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    double idle = may_wait();
    if (idle > frame_budget) backend_->wait_for_input(std::min(idle, longest) - since());
    // The rest of the frame's time, cut short by a quit (closing waits for no frame).
    if (double rest = std::min(frame_budget, longest) - since(); rest > 0) backend_->rest(rest);
    return true;
}

void Program::pause() {
    world_->pause();
    last_.reset();
}

void Program::resume() {
    world_->resume();
}

} // namespace app
