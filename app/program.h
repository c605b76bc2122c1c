// The running program: options, assets, the SDL backend, the world and what it records, set up
// once; then either a script run to its end, or frames one at a time for whoever owns the loop
// (the desktop's own loop in main.cpp, the browser's animation frames in web_main.cpp).
//
// pause() and resume() are the app lifecycle (a browser tab hidden, a phone app sent to the
// background): sounds stop where they are, and no game or real time passes until resume().
#pragma once

#include "app/build_list.h"
#include "app/options.h"
#include "app/script.h"
#include "app/trace.h"
#include "engine/sdl/sdl_backend.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class FrameTimer;

class Program {
  public:
    // Reads the script, opens SDL, loads and checks every scene, requests the first one (a spread
    // start leaves the scenes to its frames, see starting()). On failure returns null with the
    // message for the player in `error` (exit status 2); a malformed script's lines go to stderr
    // at once, one a line, and leave `error` empty.
    static std::unique_ptr<Program> start(const Options& options, std::string& error);
    ~Program();

    // Runs the script from frame 0, then finish(); returns the process exit status (0 all held,
    // 1 a step failed, 2 the trace or log could not be written).
    int run_script();
    // Frame 0, then a runner of script lines on this program that the caller feeds a few at a
    // time (the monkey, which decides each line from what is on screen). Once per program.
    std::unique_ptr<ScriptRunner> start_runner(std::ostream& report, std::string script_name);
    // Runs one frame on the real clock (or the fixed step); false once the player closed the game.
    bool frame();
    // Seconds the caller may wait, after the frame just run, before the next is due: 0 when it is
    // due at once; while nothing on screen changes, until the first sequence is due, or infinity
    // when only input can change anything (paused: until the system's next event). The next
    // frame's clocks step by all of a wait this allowed.
    double may_wait();
    // The desktop's loop, one turn: a frame, then the rest of its 1/60 s, and while nothing is due
    // a sleep until input comes or the first sequence is due (at most `longest` seconds). False
    // once the player closed the game.
    bool tick(double longest = std::numeric_limits<double>::infinity());
    // Frames drawn so far: a frame that would show just what is on screen is not drawn.
    std::uint64_t frames_drawn() const { return backend_->frames_shown(); }
    engine::SdlBackend& backend() { return *backend_; }
    // Closes the trace and log files: a write error there makes `status` 2, with a message.
    int finish(int status);

    void pause();
    void resume();
    bool paused() const { return world_->paused(); }
    // A spread start (Options::spread_start): whether the next frame is still one of its steps
    // (nothing shown yet); how much of the first frame's pictures is made (0 to 1, never less than
    // it was, 1 once that frame is shown); and what stopped it after start() returned (bad data in
    // a scene, no renderer), for the player as start()'s `error` is, empty while none.
    bool starting() const { return step_ != StartStep::done; }
    double start_progress() const { return frames_drawn() > 0 ? 1.0 : start_progress_; }
    const std::string& failure() const { return failure_; }

    bool scripted() const { return !options_.script.empty(); }
    engine::World& world() { return *world_; }
    // Adds a listener to the world (the browser page's trace).
    void add_sink(engine::EventSink& sink) { world_->add_sink(&sink); }

  private:
    explicit Program(const Options& options);
    using Clock = std::chrono::steady_clock;

    // The steps of start(), in its order; each false with `error` set (read_script's malformed
    // lines go to stderr, and `error` stays empty).
    bool read_script(std::string& error);        // --script: read and checked whole
    bool find_assets_folder(std::string& error); // --assets, else found; it holds scenes/build.json
    bool open_outputs(std::string& error);       // --trace and --log files
    bool open_backend(std::string& error);       // SDL: window, sound, input
    void make_world();                           // registry, assets, world, its listeners, the timer
    bool load_first_scene(std::string& error);   // every scene built and checked, the first loaded
    // Opens the renderer while `others` (the build's scenes but the first) are built and checked
    // on a worker, and adds them once both are done; throws what either threw, bad data first.
    void open_renderer_checking(std::vector<ListedScene> others);
    // The rest of a spread start, a step a frame; false once a step failed (see failure()).
    bool start_step();
    // After each frame of the world: between_frames(), then the spread start's next step.
    bool after_frame();
    // The step of a scripted frame: --fixed-step, else default_script_step.
    double script_step() const { return options_.fixed_step.value_or(default_script_step); }

    Options options_;
    std::string script_; // checked whole at start, parsed again line by line as it runs
    std::filesystem::path assets_;
    std::vector<ListedScene> later_;         // a spread start's scenes still to build
    std::optional<engine::Json> next_scene_; // and the first of them, read
    // A spread start's next step, each in a frame of its own: the first scene built and loaded,
    // the renderer opened, then the pictures of its opening made (several frames), then the first
    // frame (which may wait for more pictures: the pictures step again), then the rest.
    enum class StartStep { scene, renderer, pictures, done };
    StartStep step_ = StartStep::scene;
    double start_progress_ = 0;
    std::string failure_;
    std::ofstream trace_file_, log_file_;
    std::unique_ptr<engine::SdlBackend> backend_;
    engine::Registry registry_;
    std::unique_ptr<engine::Assets> store_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<LogFile> log_sink_;
    std::unique_ptr<TraceWriter> trace_sink_;
    std::unique_ptr<FrameTimer> timer_;     // --stats
    std::unique_ptr<ScriptHost> host_;      // a script's way in: input, screenshots, timed frames
    std::optional<Clock::time_point> last_; // the previous frame; none before frame 0 and after a pause
    double allowed_wait_ = 0;               // what may_wait() allowed after the previous frame
};

} // namespace app
