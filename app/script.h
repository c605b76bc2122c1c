// Scripted runs: the script language (docs/script-format.md), its parser and the runner.
//
// A script is read whole before anything runs, so a malformed line stops the program before the
// first frame. The runner drives the world frame by frame and feeds it input through a
// ScriptHost, which in the program pushes real SDL events, so scripted input takes the same way
// as a finger or a mouse. Nothing here includes SDL: tests run scripts on the null backend.
#pragma once

#include "engine/input.h"
#include "engine/world.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

struct Command {
    enum class Kind {
        wait,
        frames,
        click,
        press,
        tap_drawn,
        release,
        mouse_down,
        mouse_move,
        mouse_up,
        touch_down,
        touch_move,
        touch_up,
        touch_cancel,
        screenshot,
        dump,
        resize,
        expect_scene,
        expect_active,
        expect_drawn,
        expect_log,
        expect_position,
        expect_scale,
        expect_rotation,
        expect_sprite,
        expect_sound,
        expect_inside,
        quit,
    };
    Kind kind = Kind::quit;
    int line = 0;     // 1-based line number in the script
    std::string text; // the line as written, without its comment
    std::string path; // object path; also the scene name, log text or file name
    std::string name; // expect sprite: the frame name; expect sound: the clip
    std::int64_t finger = 0;
    std::optional<engine::Vec2> at; // X Y given instead of a path
    std::vector<double> values;     // wait seconds, frame count, expected numbers
    bool flag = false;              // expect active / drawn: the expected value
};

struct ParseError {
    int line = 0;
    std::string why;
};

struct Script {
    std::vector<Command> commands;
    std::vector<ParseError> errors; // every malformed line, in order
    std::size_t more_errors = 0;    // check_script: malformed lines past the first ones
};

// The step a script's frames take unless the command line gives one (--fixed-step).
inline constexpr double default_script_step = 1.0 / 60;

// A UTF-8 byte-order mark at the start is skipped. `step` is the run's fixed step: a wait may
// run no more frames than `frames` may.
Script parse_script(std::string_view text, double step = default_script_step);
// Malformed lines a program reports before it runs a script.
inline constexpr std::size_t max_reported_errors = 100;
// The errors of a script only, at most max_reported_errors of them: a long script is checked
// whole, then run line by line (ScriptRunner::run(text)), so its memory is its text.
Script check_script(std::string_view text, double step = default_script_step);

// The commands and checks of the language, as the table of docs/script-format.md gives them, in
// its order: the usage cell and the description cell of each row.
std::vector<std::pair<std::string_view, std::string_view>> command_reference();

// Text from a script or from data made safe for a terminal: control characters, stray bytes and
// invalid UTF-8 become \xNN; printable characters, UTF-8 ones included, stay as they are.
std::string printable(std::string_view text);

// The object a script path names: names joined by '/' from a root, or a bare name found anywhere
// (an active object first, else the first in tree order).
engine::Object* find_object(const engine::World& world, std::string_view path);
// The window point over the centre of an object's collider (its position without one), through
// the main camera; nullopt without a main camera.
std::optional<engine::Vec2> screen_point(const engine::World& world, const engine::Object& object);

// Checks one expect command; nullopt when it holds, else what was found.
std::optional<std::string> check(const Command& expect, const engine::World& world);

// What a script needs from the program besides the world.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    // Queues an input event; the world sees it at its next frame.
    virtual void inject(const engine::InputEvent& e) = 0;
    // Writes the current picture to a PNG; false with a reason when that fails.
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    // Gives the window a new size in window pixels (a device turned, a window dragged larger);
    // false with a reason when that fails.
    virtual bool resize(int /*width*/, int /*height*/, std::string& error) {
        error = "this run has no window to resize";
        return false;
    }
    // Runs one frame of `step` seconds (the program times it for --stats).
    virtual void frame(engine::World& world, double step) { world.frame(step); }
};

class ScriptRunner : private engine::EventSink {
  public:
    // `report` gets one line per failed step; `script_name` starts those lines.
    ScriptRunner(engine::World& world, ScriptHost& host, double step, std::ostream& report,
                 std::string script_name);
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the commands in order, until the end, a quit line, or the world asking to quit (the
    // window closed). Returns the number of failed steps.
    int run(const std::vector<Command>& commands);
    // The same for the lines of a script that check_script() passed.
    int run(std::string_view text);

    // What each command does to the runner, one function per row of the command table
    // (script.cpp).
    struct Steps;

  private:
    void frame();
    void run_one(const Command& c);
    void fail(const Command& c, const std::string& why);
    std::optional<engine::Vec2> target(const Command& c);
    engine::Vec2 finger_position(std::int64_t finger) const;
    void sound(const std::string& clip, const std::string& object) override;
    std::optional<std::string> check_sound(const Command& c);

    engine::World& world_;
    ScriptHost& host_;
    double step_;
    std::ostream& report_;
    std::string script_name_;
    int failures_ = 0;
    bool stopped_ = false;
    engine::Vec2 mouse_;
    std::vector<std::pair<std::int64_t, engine::Vec2>> fingers_;
    // Clips started since the start, and for each clip checked how many of them were counted.
    std::vector<std::string> sounds_;
    std::vector<std::pair<std::string, std::size_t>> sounds_counted_;
};

} // namespace app
