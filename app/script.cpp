/*
 * Turns a line-based script into commands and runs them against a live world, as input events,
 * frames to run and checks on what the world then holds. Two tables define the language: a line's
 * first word picks a row, the row's shape says how the rest is read into a Command, and the row's
 * function later carries the command out on a ScriptRunner. Parsing never touches the world, so a
 * script can be checked whole first and run afterwards, provided both use the same step. A failed
 * step is reported and counted, and the run goes on; `quit`, or a quit the world asks for, ends
 * it.
 */
#include "app/script.h"

#include "app/number.h"
#include "app/options.h"
#include "app/output_file.h"

#include "engine/camera.h"
#include "engine/quoted.h"
#include "engine/sprite.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {

namespace {

using Kind = Command::Kind;

// The cast matters: std::isspace is undefined for negative values, which the bytes of non-ASCII
// text have where char is signed.
bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Returns a view into the caller's text, so the text must outlive it; a string of nothing but
// spaces comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// The first word and the trimmed rest.
std::pair<std::string_view, std::string_view> split_first(std::string_view s) {
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && !is_space(s[end]))
        ++end;
    // With no second word `end` equals the size, where substr gives an empty view instead of
    // throwing, so callers test the rest for emptiness.
    return {s.substr(0, end), trim(s.substr(end))};
}

// The trimmed rest and the last word.
std::pair<std::string_view, std::string_view> split_last(std::string_view s) {
    // Taking the last word off lets the part in front keep its spaces: "Main Menu/Play true" gives
    // "Main Menu/Play" and "true". A single word comes back as the last word with nothing in
    // front, which callers read as a missing path.
    s = trim(s);
    std::size_t start = s.size();
    while (start > 0 && !is_space(s[start - 1]))
        --start;
    return {trim(s.substr(0, start)), s.substr(start)};
}

bool number(std::string_view tok, double& out) {
    if (tok.empty()) return false;
    // Only one plus sign is dropped, and what follows goes to parse_number as it stands.
    if (tok.front() == '+') tok.remove_prefix(1);
    return parse_number(tok, out);
}

// The whole token must be digits with at most a minus in front: "12x" fails because the parse
// stops early, and a value too large for 64 bits fails through `ec`. Negative numbers pass, so
// callers check the range themselves. `out` may have been written even when this returns false.
bool whole(std::string_view tok, std::int64_t& out) {
    if (tok.empty()) return false;
    auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), out);
    return ec == std::errc() && end == tok.data() + tok.size();
}

// Exactly two numbers: X Y.
std::optional<engine::Vec2> point(std::string_view s) {
    auto [x, rest] = split_first(s);
    auto [y, tail] = split_first(rest);
    double vx = 0, vy = 0;
    // A third word makes this fail, which is what lets a finger command tell "3 4" (a point) from
    // "3 4 5" (a path).
    if (!tail.empty() || !number(x, vx) || !number(y, vy)) return std::nullopt;
    return engine::Vec2{static_cast<float>(vx), static_cast<float>(vy)};
}

// Splits `count` numbers off the end of s (or as many as there are, down to `least`), leaving the
// path in front of them.
bool trailing_numbers(std::string_view s, std::size_t least, std::size_t most, std::string& path,
                      std::vector<double>& values) {
    // Works from the right, putting each number in front of those found before, so the values end
    // in written order. With `most` 3, "Lamp 10 20" gives the path "Lamp" and 10, 20, while "Lamp
    // 2 10 20" gives "Lamp" and 2, 10, 20: a number that ends the path is taken as a value while
    // there is room for one.
    std::vector<double> found;
    std::string_view rest = trim(s);
    while (found.size() < most) {
        auto [front, last] = split_last(rest);
        double v = 0;
        // An empty front means this is the only word left; it is kept as the path even if it reads
        // as a number, so "5 6 7" gives the path "5" and the values 6 and 7.
        if (front.empty() || !number(last, v)) break;
        found.insert(found.begin(), v);
        rest = front;
    }
    // The outputs are set only past this point, so a failure leaves the caller's path and values
    // as they were.
    if (found.size() < least || rest.empty()) return false;
    path = std::string(rest);
    values = std::move(found);
    return true;
}

// A # opens a comment only at the start or after a space, so a name such as "Item#2" survives. The
// trim also takes the carriage return off lines that end in CR LF.
std::string strip_comment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || is_space(line[i - 1]))) return std::string(trim(line.substr(0, i)));
    return std::string(trim(line));
}

// Names in messages may hold control bytes from a script or a scene; printable() escapes them
// after the quoting, so that a message stays on one line.
std::string in_quotes(std::string_view s) {
    return printable(engine::quoted_name(s));
}

// A stream's default format keeps six significant digits, so 3600 prints as "3600" and 1234567 as
// "1.23457e+06". A message may therefore show two numbers that look alike though a check found
// them apart.
std::string num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A run stays bounded (an hour of game time at 60 frames a second is 216,000 frames); a wait
// runs no more frames than `frames` may.
constexpr double max_wait_seconds = 3600;
// For a wait this limit matters only at steps under 0.0036 s, since 3600 / 0.0036 is 1,000,000
// frames; at longer steps the limit in seconds is reached first.
constexpr std::int64_t max_frames = 1'000'000;

// The tolerance itself still counts as near; a NaN on either side compares false, so it counts as
// apart.
bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// Callers pass how many numbers the script line gave, so that a position checked without Z is also
// reported without it.
std::string vec(engine::Vec3 v, std::size_t n) {
    std::string s = num(v.x) + " " + num(v.y);
    if (n > 2) s += " " + num(v.z);
    return s;
}

// The expect checks, each given the object its path names (all but scene and log).
using Check = std::optional<std::string> (*)(const Command&, const engine::World&, const engine::Object*);

// As for each check here, nullopt means that it held; a string is the reason, which the runner
// prints after the script line.
std::optional<std::string> check_scene(const Command& c, const engine::World& world, const engine::Object*) {
    if (world.scene_name() == c.path) return std::nullopt;
    return "expected scene " + in_quotes(c.path) + ", found scene " + in_quotes(world.scene_name());
}

std::optional<std::string> check_log(const Command& c, const engine::World& world, const engine::Object*) {
    const auto& lines = world.log_lines();
    for (const auto& l : lines)
        if (l == c.path) return std::nullopt;
    // The emptiness test comes first because back() on an empty list is undefined.
    return "expected a log line " + in_quotes(c.path) + ", found " +
           (lines.empty() ? std::string("no log lines")
                          : "none such; the last is " + in_quotes(lines.back()));
}

// An object whose own flag is on passes `true` here even under a parent that is off; `expect
// drawn` is the check that takes the parents into account.
std::optional<std::string> check_active(const Command& c, const engine::World&, const engine::Object* o) {
    if (o->active_self() == c.flag) return std::nullopt;
    return std::string("expected active ") + (c.flag ? "true" : "false") + ", found " +
           (o->active_self() ? "true" : "false");
}

std::optional<std::string> check_drawn(const Command& c, const engine::World&, const engine::Object* o) {
    auto* s = o->get<engine::Sprite>();
    // Without a sprite the check fails for `false` as well as for `true`: a wrong path should not
    // pass for a hidden picture.
    if (!s) return "expected a sprite on " + in_quotes(c.path) + ", found none";
    if (s->drawn() == c.flag) return std::nullopt;
    return std::string("expected drawn ") + (c.flag ? "true" : "false") + ", found " +
           (s->drawn() ? "true" : "false");
}

std::optional<std::string> check_position(const Command& c, const engine::World&, const engine::Object* o) {
    engine::Vec3 p = o->world_position();
    // The row lets through two or three numbers, so values[2] is read only after the size is
    // tested.
    bool ok = near(p.x, c.values[0], 0.01) && near(p.y, c.values[1], 0.01) &&
              (c.values.size() < 3 || near(p.z, c.values[2], 0.01));
    if (ok) return std::nullopt;
    // Built only for the message. The 0 that stands in for a missing Z is never printed, as vec()
    // gets the count 2 then.
    engine::Vec3 want{static_cast<float>(c.values[0]), static_cast<float>(c.values[1]),
                      c.values.size() > 2 ? static_cast<float>(c.values[2]) : 0.0f};
    return "expected world position " + vec(want, c.values.size()) + ", found " + vec(p, c.values.size());
}

std::optional<std::string> check_scale(const Command& c, const engine::World&, const engine::Object* o) {
    engine::Vec3 s = o->local_scale();
    // The row demands exactly three numbers, so all three can be read without a size test.
    if (near(s.x, c.values[0], 1e-4) && near(s.y, c.values[1], 1e-4) && near(s.z, c.values[2], 1e-4))
        return std::nullopt;
    return "expected local scale " + num(c.values[0]) + " " + num(c.values[1]) + " " + num(c.values[2]) +
           ", found " + vec(s, 3);
}

std::optional<std::string> check_rotation(const Command& c, const engine::World&, const engine::Object* o) {
    double found = o->rotation().z;
    // fmod leaves a difference between -360 and 360, and the two lines after it fold that into
    // -180 to 180. Found 359.98 against an expected 0 gives 359.98, then -0.02, which is within
    // 0.05; without the fold the two angles would seem almost a full turn apart.
    double diff = std::fmod(found - c.values[0], 360.0);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    if (std::fabs(diff) <= 0.05) return std::nullopt;
    return "expected rotation " + num(c.values[0]) + " degrees, found " + num(found);
}

std::optional<std::string> check_sprite(const Command& c, const engine::World&, const engine::Object* o) {
    auto* s = o->get<engine::Sprite>();
    if (!s) return "expected a sprite on " + in_quotes(c.path) + ", found none";
    // A sprite may have no current frame; the message then gives its sprite_id, as there is no
    // name to show.
    const auto* f = s->frame();
    if (f && f->name == c.name) return std::nullopt;
    return "expected sprite " + in_quotes(c.name) + ", found " +
           (f ? in_quotes(f->name) : "no frame (sprite_id " + std::to_string(s->sprite_id) + ")");
}

// The box collider of the object and of every active object under it.
std::optional<std::string> check_inside(const Command& c, const engine::World&, const engine::Object* o) {
    // Holds the first collider found to reach out; once it is set, `test` returns at once for the
    // objects still to be visited, so the message names just one. If no active collider is found
    // at all it stays empty and the check holds.
    std::string outside;
    auto test = [&](const engine::Object& x) {
        auto* box = x.get<engine::BoxCollider>();
        if (!outside.empty() || !box || !x.active_in_hierarchy()) return;
        engine::Mat4 m = x.world_matrix();
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) {
                // Each corner is half the size away from the centre, then taken through the
                // object's world matrix: a box of size 2 by 1 centred on 0 has local corners at x
                // -1 and 1, y -0.5 and 0.5. All four are needed because a turned or mirrored
                // object can put any of them outermost.
                engine::Vec3 p = m.point(box->center + engine::Vec3{box->size.x * sx, box->size.y * sy, 0});
                if (p.x < c.values[0] - 1e-3 || p.y < c.values[1] - 1e-3 || p.x > c.values[2] + 1e-3 ||
                    p.y > c.values[3] + 1e-3) {
                    outside = in_quotes(x.path()) + " reaches out to " + vec(p, 2);
                    return;
                }
            }
    };
    // A lambda cannot call itself by name, so it is handed itself as `self`. It goes down through
    // inactive objects too, and leaves it to `test` to pass over them.
    auto visit = [&](auto& self, const engine::Object& x) -> void {
        test(x);
        for (const engine::Object* child : x.children())
            self(self, *child);
    };
    visit(visit, *o);
    if (outside.empty()) return std::nullopt;
    return "expected every collider inside " + num(c.values[0]) + " " + num(c.values[1]) + " " +
           num(c.values[2]) + " " + num(c.values[3]) + ", found " + outside;
}

// How a command's arguments are written.
enum class Shape {
    nothing,       // release
    path,          // click PATH
    point,         // mouse-down X Y
    finger_target, // touch-down ID PATH, touch-down ID X Y
    finger,        // touch-up ID
    seconds,       // wait SECONDS
    count,         // frames N
    png_file,      // screenshot FILE.png
    file,          // dump FILE.json
    size,          // resize WxH
    check,         // expect ...: one of the checks below
    text,          // expect scene NAME: the rest of the line
    path_flag,     // expect active PATH true|false
    path_numbers,  // expect position PATH X Y [Z]: `least` to `most` numbers at the end
    path_name,     // expect sprite PATH NAME
    clip_count,    // expect sound CLIP [N]
    path_box,      // expect inside PATH LEFT BOTTOM RIGHT TOP, left to right and bottom to top
};

// A command or an expect check: a row of the script language.
struct Row {
    std::string_view word; // the command; for a check the word after "expect"
    Kind kind;
    Shape shape;
    // What a malformed line lacks, as "WORD needs ..." says it (shapes that say more say it
    // themselves).
    std::string_view needs;
    std::string_view usage;          // the first cell of the command's row in docs/script-format.md
    std::string_view description;    // the second cell
    std::size_t least = 0, most = 0; // path_numbers: how many numbers
    Check check = nullptr;           // the check of an expect row (sound is the runner's own)
};

// A command: its row and the step of ScriptRunner::Steps that runs it.
struct CommandRow : Row {
    // run_one() calls this without a null test, so each row of command_rows must name a function.
    void (*run)(ScriptRunner&, const Command&) = nullptr;
};

using R = ScriptRunner::Steps;

} // namespace

// What each command does to the runner.
struct ScriptRunner::Steps {
    // Mouse events all go through here, so mouse_ stays at the last place sent and a later
    // `release` or `mouse-up` lands there.
    static void mouse(ScriptRunner& r, engine::InputEvent::Kind k, engine::Vec2 at) {
        r.mouse_ = at;
        r.host_.inject({k, 0, at});
    }
    // Does nothing for an unknown finger, so touch() can call it before it adds one.
    static void forget(ScriptRunner& r, std::int64_t id) {
        std::erase_if(r.fingers_, [&](const auto& f) { return f.first == id; });
    }

    static void wait(ScriptRunner& r, const Command& c) {
        // The small margin allows for rounding in summed steps: ten steps of 0.1 add up to
        // slightly less than 1 in doubles, and without it `wait 1` could run an eleventh frame.
        // The test comes after the frame, so `wait 0` still runs one.
        double until = r.world_.time() + c.values[0] - 1e-9;
        do
            r.frame();
        while (!r.stopped_ && r.world_.time() < until);
    }
    static void frames(ScriptRunner& r, const Command& c) {
        // A double counts whole numbers exactly far beyond the largest N allowed. `frames 0` runs
        // none, and a quit during a frame ends the loop early.
        for (double i = 0; i < c.values[0] && !r.stopped_; ++i)
            r.frame();
    }
    static void click(ScriptRunner& r, const Command& c) {
        // When the target cannot be found, target() has already reported it, and neither input nor
        // a frame follows.
        if (auto at = r.target(c)) {
            // The pointer gets there first, as a real mouse would.
            mouse(r, engine::InputEvent::Kind::mouse_move, *at);
            mouse(r, engine::InputEvent::Kind::mouse_down, *at);
            r.frame();
            // `press` shares this function and leaves the button down until a `release` or
            // `mouse-up`.
            if (c.kind == Kind::click) mouse(r, engine::InputEvent::Kind::mouse_up, *at);
        }
    }
    static void tap_drawn(ScriptRunner& r, const Command& c) {
        engine::Object* o = find_object(r.world_, c.path);
        engine::Camera* cam = r.world_.main_camera();
        if (!o || !cam) {
            r.fail(c, "no object at " + in_quotes(c.path) + " in scene " + in_quotes(r.world_.scene_name()));
            return;
        }
        // Unlike `click`, which aims at the middle of the object whatever covers it, this asks the
        // world for a point where the object's own picture shows.
        auto at = r.world_.drawn_on_top(*o);
        // In whole pixels, as a mouse reports it.
        if (at) at = engine::Vec2{std::round(at->x), std::round(at->y)};
        if (!at) {
            r.fail(c, "expected its picture drawn on top somewhere, found it hidden everywhere");
            return;
        }
        // Asked about the rounded point, since that is the one the click will use. A picture on
        // top does not settle who gets the touch, so both are required before any event is sent.
        if (engine::Object* taker = r.world_.target_at(*at, *cam); taker != o) {
            r.fail(c, "expected a touch where it is drawn on top to go to it, found it goes to " +
                          (taker ? in_quotes(taker->path()) : std::string("nothing")));
            return;
        }
        mouse(r, engine::InputEvent::Kind::mouse_move, *at);
        mouse(r, engine::InputEvent::Kind::mouse_down, *at);
        r.frame();
        mouse(r, engine::InputEvent::Kind::mouse_up, *at);
    }
    static void mouse_up(ScriptRunner& r, const Command&) {
        mouse(r, engine::InputEvent::Kind::mouse_up, r.mouse_);
    }
    static void mouse_down(ScriptRunner& r, const Command& c) {
        // The point is there because the parser refuses this command without one. No frame is run,
        // so the world sees both events only when a later command runs one.
        mouse(r, engine::InputEvent::Kind::mouse_move, *c.at);
        mouse(r, engine::InputEvent::Kind::mouse_down, *c.at);
    }
    static void mouse_move(ScriptRunner& r, const Command& c) {
        mouse(r, engine::InputEvent::Kind::mouse_move, *c.at);
    }
    static void touch(ScriptRunner& r, const Command& c) {
        if (auto at = r.target(c)) {
            // Dropping the old entry before adding the new one keeps one position for each finger,
            // the last it was sent to. A path is resolved to a point here and now: the finger does
            // not follow the object if that moves later.
            forget(r, c.finger);
            r.fingers_.emplace_back(c.finger, *at);
            r.host_.inject({c.kind == Kind::touch_down ? engine::InputEvent::Kind::finger_down
                                                       : engine::InputEvent::Kind::finger_move,
                            c.finger, *at});
        }
    }
    static void lift(ScriptRunner& r, const Command& c) {
        // The position must be read before forget() drops it, or the finger would come up at the
        // default point instead of where it was.
        r.host_.inject({c.kind == Kind::touch_up ? engine::InputEvent::Kind::finger_up
                                                 : engine::InputEvent::Kind::finger_cancel,
                        c.finger, r.finger_position(c.finger)});
        forget(r, c.finger);
    }
    static void screenshot(ScriptRunner& r, const Command& c) {
        std::string error;
        if (!r.host_.screenshot(c.path, error))
            r.fail(c, "could not write " + in_quotes(c.path) + ": " + error);
    }
    static void resize(ScriptRunner& r, const Command& c) {
        std::string error;
        if (!r.host_.resize(static_cast<int>(c.values[0]), static_cast<int>(c.values[1]), error))
            r.fail(c, "could not resize the window: " + error);
    }
    static void dump(ScriptRunner& r, const Command& c) {
        // Asked before the stream is opened, because opening a file for writing empties the one
        // already there.
        if (std::string why = output_problem(c.path); !why.empty()) {
            r.fail(c, "could not write " + in_quotes(c.path) + ": " + why);
            return;
        }
        std::ofstream out(c.path);
        if (out) out << r.world_.dump().dump(2) << "\n";
        if (!out) r.fail(c, "could not write " + in_quotes(c.path));
    }
    static void expect(ScriptRunner& r, const Command& c) {
        // Sounds are checked by the runner, which keeps the record of them; the other checks need
        // only the command and the world as it is now.
        auto why = c.kind == Kind::expect_sound ? r.check_sound(c) : check(c, r.world_);
        if (why) r.fail(c, *why);
    }
    // Only sets the flag; the loops over the script's lines see it before they take the next one.
    static void quit(ScriptRunner& r, const Command&) { r.stopped_ = true; }
};

namespace {

CommandRow command(std::string_view word, Kind kind, Shape shape, std::string_view needs,
                   std::string_view usage, std::string_view description,
                   void (*run)(ScriptRunner&, const Command&)) {
    CommandRow row;
    // Assigning through Row& fills the six shared fields and leaves `least`, `most` and `check` at
    // their defaults, which only the rows of `expect` use.
    static_cast<Row&>(row) = {word, kind, shape, needs, usage, description};
    row.run = run;
    return row;
}

// The commands, in the order of the table in docs/script-format.md.
const CommandRow command_rows[] = {
    command("wait", Kind::wait, Shape::seconds, "", "`wait SECONDS`",
            "runs whole frames until at least SECONDS of game time have passed, at least one frame; SECONDS "
            "from 0 to 3600, and no more than 1000000 frames at the run's step",
            R::wait),
    command("frames", Kind::frames, Shape::count, "", "`frames N`", "runs N frames, N from 0 to 1000000",
            R::frames),
    command("click", Kind::click, Shape::path, "an object path", "`click PATH`",
            "mouse over PATH and down, one frame, mouse up (the up is seen by the next frame that runs)",
            R::click),
    command("press", Kind::press, Shape::path, "an object path", "`press PATH`",
            "mouse over PATH and down, one frame", R::click),
    command("tap-drawn", Kind::tap_drawn, Shape::path, "an object path", "`tap-drawn PATH`",
            "a click where PATH's own picture is drawn on top, nearest its middle (`World::drawn_on_top`, by "
            "the pictures' masks); a failed step, with no click, when it is drawn on top nowhere or a touch "
            "there would go to another object",
            R::tap_drawn),
    command("release", Kind::release, Shape::nothing, "", "`release`", "mouse up where the mouse is",
            R::mouse_up),
    command("mouse-down", Kind::mouse_down, Shape::point, "two numbers X Y (window pixels)",
            "`mouse-down X Y`", "mouse to X Y and down", R::mouse_down),
    command("mouse-move", Kind::mouse_move, Shape::point, "two numbers X Y (window pixels)",
            "`mouse-move X Y`", "mouse to X Y", R::mouse_move),
    command("mouse-up", Kind::mouse_up, Shape::nothing, "", "`mouse-up`", "mouse up where the mouse is",
            R::mouse_up),
    command("touch-down", Kind::touch_down, Shape::finger_target, "",
            "`touch-down ID PATH` or `touch-down ID X Y`", "finger ID (a whole number) goes down there",
            R::touch),
    command("touch-move", Kind::touch_move, Shape::finger_target, "",
            "`touch-move ID PATH` or `touch-move ID X Y`", "finger ID moves there", R::touch),
    command("touch-up", Kind::touch_up, Shape::finger, "", "`touch-up ID`",
            "finger ID comes up where it last was", R::lift),
    command("touch-cancel", Kind::touch_cancel, Shape::finger, "", "`touch-cancel ID`",
            "the platform cancels finger ID", R::lift),
    command("screenshot", Kind::screenshot, Shape::png_file, "a FILE.png", "`screenshot FILE.png`",
            "writes the picture of the last frame", R::screenshot),
    command(
        "resize", Kind::resize, Shape::size,
        "WIDTHxHEIGHT in pixels (64 to 8192 a side, 7680x4320 pixels at most)", "`resize WxH`",
        "gives the window a new size in window pixels (the device turned, the window dragged larger), seen "
        "from the next frame on; 64 to 8192 a side, 7680x4320 pixels at most",
        R::resize),
    command("dump", Kind::dump, Shape::file, "a FILE.json", "`dump FILE.json`",
            "writes the live scene (`World::dump`: objects, transforms, components and their fields, sprites "
            "and drawing orders)",
            R::dump),
    command("expect", Kind::expect_scene, Shape::check, "", "", "", R::expect),
    command("quit", Kind::quit, Shape::nothing, "", "`quit`", "ends the run; lines after it do not run",
            R::quit),
};

Row expect_check(std::string_view word, Kind kind, Shape shape, std::string_view needs,
                 std::string_view usage, std::string_view description, Check check, std::size_t least = 0,
                 std::size_t most = 0) {
    // The values follow the order of Row's members, so a field added in the middle of Row must be
    // added here too. The two counts come last in the parameters so that rows without numbers can
    // leave them out.
    return {word, kind, shape, needs, usage, description, least, most, check};
}

// The checks of `expect`, in the order of the table in docs/script-format.md.
const Row check_rows[] = {
    expect_check("scene", Kind::expect_scene, Shape::text, "a text to compare", "`expect scene NAME`",
                 "the running scene is NAME", check_scene),
    expect_check("active", Kind::expect_active, Shape::path_flag, "an object path and true or false",
                 "`expect active PATH true\\|false`", "the object's own active flag", check_active),
    expect_check("drawn", Kind::expect_drawn, Shape::path_flag, "an object path and true or false",
                 "`expect drawn PATH true\\|false`",
                 "the object's sprite is drawn (drawing on and the object active in the hierarchy)",
                 check_drawn),
    expect_check("log", Kind::expect_log, Shape::text, "a text to compare", "`expect log TEXT`",
                 "a debug log line equal to TEXT has been written since start-up", check_log),
    expect_check("position", Kind::expect_position, Shape::path_numbers, "an object path and X Y or X Y Z",
                 "`expect position PATH X Y [Z]`",
                 "world position, within 0.01 (Z is not checked when left out)", check_position, 2, 3),
    expect_check("scale", Kind::expect_scale, Shape::path_numbers, "an object path and X Y Z",
                 "`expect scale PATH X Y Z`", "local scale, within 0.0001", check_scale, 3, 3),
    expect_check("rotation", Kind::expect_rotation, Shape::path_numbers,
                 "an object path and an angle in degrees", "`expect rotation PATH Z`",
                 "local rotation about z in degrees, within 0.05, modulo 360", check_rotation, 1, 1),
    expect_check("sprite", Kind::expect_sprite, Shape::path_name, "an object path and a frame name",
                 "`expect sprite PATH NAME`", "the name of the sprite's current frame", check_sprite),
    expect_check(
        "sound", Kind::expect_sound, Shape::clip_count, "a clip (its asset path) and maybe a count",
        "`expect sound CLIP [N]`",
        "sounds of CLIP (its asset path, e.g. `sounds/no.wav`) started since the previous `expect sound` "
        "line for that clip (or the start): at least one, or exactly N",
        nullptr),
    expect_check(
        "inside", Kind::expect_inside, Shape::path_box,
        "an object path and LEFT BOTTOM RIGHT TOP (world units)",
        "`expect inside PATH LEFT BOTTOM RIGHT TOP`",
        "the box collider of PATH and of every active object under it lies within that world rectangle "
        "(within 0.001)",
        check_inside, 4, 4),
};

// "scene, active, ... or inside": the checks `expect` knows.
std::string check_words() {
    // Built from the table, so a check added there appears in the message by itself.
    std::string out;
    for (std::size_t i = 0; i < std::size(check_rows); ++i)
        out += (i == 0                           ? ""
                : i + 1 == std::size(check_rows) ? " or "
                                                 : ", ") +
               std::string(check_rows[i].word);
    return out;
}

// Reads the arguments of `row` from `rest` into c; returns why they are malformed, or "". `word`
// is how messages name the command ("wait", "expect position").
std::string parse_arguments(const Row& row, const std::string& word, std::string_view rest, double step,
                            Command& c) {
    // For an `expect` line this is provisional: the recursion below sets the kind again from the
    // check's own row.
    c.kind = row.kind;
    // Rows with an empty `needs` all have shapes that write their own message, so the unfinished
    // sentence this makes for them is never returned.
    const std::string needs = word + " needs " + std::string(row.needs);
    // Reads the ID from the front of `rest` into c.finger and hands back what follows, for the
    // caller to read as a target or to refuse.
    auto finger = [&](std::string_view& after) {
        auto [id, tail] = split_first(rest);
        after = tail;
        return whole(id, c.finger);
    };
    std::string_view after;
    switch (row.shape) {
    case Shape::nothing:
        return rest.empty() ? "" : word + " takes nothing after it";
    case Shape::path:
        c.path = std::string(rest);
        return rest.empty() ? needs : "";
    case Shape::point:
        c.at = point(rest);
        return c.at ? "" : needs;
    case Shape::finger_target:
        if (!finger(after)) return word + " needs a whole-number finger ID first";
        if (after.empty()) return word + " needs an object path or X Y after the finger ID";
        // Numbers are tried first, so "touch-down 1 30 40" is a point and "touch-down 1 Menu/Play"
        // a path. target() looks at c.at before c.path, so just one of them is set.
        c.at = point(after);
        if (!c.at) c.path = std::string(after);
        return "";
    case Shape::finger:
        if (!finger(after)) return word + " needs a whole-number finger ID first";
        return after.empty() ? "" : word + " takes only a finger ID";
    case Shape::seconds: {
        double s = 0;
        if (!number(rest, s) || s < 0 || s > max_wait_seconds)
            return word + " needs one number of seconds, from 0 to " + num(max_wait_seconds);
        // As many frames as the wait runs, give or take one.
        if (const double frames = std::ceil(s / step - 1e-6); frames > static_cast<double>(max_frames))
            return word + " " + num(s) + " would run " + std::to_string(static_cast<std::int64_t>(frames)) +
                   " frames at a step of " + num(step) + " s; a " + word + " runs at most " +
                   std::to_string(max_frames) + " frames (" + num(static_cast<double>(max_frames) * step) +
                   " seconds at this step)";
        c.values = {s};
        return "";
    }
    case Shape::count: {
        std::int64_t n = 0;
        if (!whole(rest, n) || n < 0 || n > max_frames)
            return word + " needs one whole number, from 0 to " + std::to_string(max_frames);
        c.values = {static_cast<double>(n)};
        return "";
    }
    case Shape::png_file: {
        c.path = std::string(rest);
        // Only a copy is put in lower case, so "Shot.PNG" is accepted and the file keeps the name
        // as written.
        std::string lower = c.path;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The length test refuses a bare ".png" and also keeps size() - 4 from wrapping below zero
        // on shorter names.
        return lower.size() < 5 || lower.substr(lower.size() - 4) != ".png" ? needs : "";
    }
    case Shape::file:
        c.path = std::string(rest);
        return rest.empty() ? needs : "";
    case Shape::size: {
        // The first lower-case x divides the two: "1280x720" gives 1280 and 720. The size is
        // judged last, once both halves have parsed.
        auto x = rest.find('x');
        double w = 0, h = 0;
        if (x == std::string_view::npos || !number(rest.substr(0, x), w) || !number(rest.substr(x + 1), h) ||
            !window_size_ok(w, h))
            return needs;
        c.values = {w, h};
        return "";
    }
    case Shape::check: {
        auto [what, body] = split_first(rest);
        // The check's row reads the rest of the line by the same rules, under a longer name, so
        // its messages begin "expect position needs ..." and not just "expect".
        for (const Row& check : check_rows)
            if (check.word == what)
                return parse_arguments(check, word + " " + std::string(what), body, step, c);
        return "unknown check " + in_quotes(what) + " (expect " + check_words() + ")";
    }
    case Shape::text:
        c.path = std::string(rest);
        return rest.empty() ? needs : "";
    case Shape::path_flag: {
        auto [path, value] = split_last(rest);
        // Only the exact words count: "True" or "1" makes the line malformed.
        if (path.empty() || (value != "true" && value != "false")) return needs;
        c.path = std::string(path);
        c.flag = value == "true";
        return "";
    }
    case Shape::path_numbers:
        return trailing_numbers(rest, row.least, row.most, c.path, c.values) ? "" : needs;
    case Shape::path_name: {
        // The name is the last word alone, so a frame name cannot contain a space, while the path
        // can.
        auto [path, name] = split_last(rest);
        if (path.empty()) return needs;
        c.path = std::string(path);
        c.name = std::string(name);
        return "";
    }
    case Shape::clip_count: {
        // Split from the front, unlike the path shapes, so a clip cannot contain a space. Leaving
        // c.values empty is how a line without a count asks for at least one sound.
        auto [clip, count] = split_first(rest);
        c.name = std::string(clip);
        if (clip.empty()) return needs;
        if (!count.empty()) {
            std::int64_t n = 0;
            if (!whole(count, n) || n < 0) return word + " takes one whole count, 0 or more, after the clip";
            c.values = {static_cast<double>(n)};
        }
        return "";
    }
    case Shape::path_box:
        // trailing_numbers comes first because the values can be indexed only once it has found
        // all four. Equal edges are allowed; crossed ones are refused, since no box could lie
        // within them.
        if (!trailing_numbers(rest, row.least, row.most, c.path, c.values) || c.values[0] > c.values[2] ||
            c.values[1] > c.values[3])
            return needs;
        return "";
    }
    return "";
}

// Parses one non-empty line into c; returns why it is malformed, or an empty string.
std::string parse_line(std::string_view line, double step, Command& c) {
    auto [word, rest] = split_first(line);
    // Words are compared exactly, so "Click" is unknown.
    for (const CommandRow& row : command_rows)
        if (row.word == word) return parse_arguments(row, std::string(word), rest, step, c);
    return "unknown command " + in_quotes(word);
}

// Null means that the kind is a plain command; command_row() relies on this to tell the two sorts
// apart.
const Row* check_row(Kind kind) {
    for (const Row& row : check_rows)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The row that runs a command of this kind: "expect" for every check.
const CommandRow& command_row(Kind kind) {
    // The `expect` row carries expect_scene only as a placeholder, so it is found by its shape. A
    // new check therefore needs a row in check_rows, or its kind ends in the throw below.
    const bool is_check = check_row(kind) != nullptr;
    for (const CommandRow& row : command_rows)
        if (is_check ? row.shape == Shape::check : row.kind == kind) return row;
    throw std::logic_error("a command kind without a row");
}

} // namespace

// Printable ASCII passes as it is and an escaped byte becomes \x and two hex digits, so a newline
// turns into \x0a. A backslash passes unchanged, which means the result is for reading and cannot
// be turned back without doubt.
std::string printable(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    auto escape = [&](unsigned char b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    };
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7f) {
            out += s[i++];
            continue;
        }
        // A whole UTF-8 sequence of a printable character passes; C1 controls, invisible format
        // characters (zero-width, direction overrides, byte-order marks), stray and overlong bytes
        // are escaped one by one.
        std::size_t n = b >= 0xc2 && b <= 0xdf   ? 2
                        : b >= 0xe0 && b <= 0xef ? 3
                        : b >= 0xf0 && b <= 0xf4 ? 4
                                                 : 0;
        // False for a byte that cannot start a sequence and for one cut off by the end of the
        // text, so the loop below never reads past the end.
        bool whole = n > 0 && i + n <= s.size();
        // The masks strip the length bits from the first byte, then each further byte adds six
        // bits: c3 a9 gives 3, then 3 * 64 + 41 = 233, which is é. For a bad first byte the value
        // means nothing, but `whole` is false then.
        std::uint32_t cp = n == 2 ? b & 0x1fu : n == 3 ? b & 0x0fu : b & 0x07u;
        for (std::size_t k = 1; whole && k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            whole = (c & 0xc0) == 0x80;
            cp = (cp << 6) | (c & 0x3fu);
        }
        // The lowest code point accepted for each length. Anything lower in three or four bytes is
        // an overlong form; for two bytes the limit is 0xa0 and not 0x80, which shuts out the C1
        // controls as well.
        std::uint32_t least = n == 2 ? 0xa0 : n == 3 ? 0x800 : 0x10000;
        bool invisible = (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
                         (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff;
        if (whole && cp >= least && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff) && !invisible) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // Only the first byte is escaped and skipped. The bytes after it cannot start a
            // sequence, so they are escaped on their own turns: a zero-width space comes out as
            // \xe2\x80\x8b.
            escape(b);
            ++i;
        }
    }
    return out;
}

namespace {

// Parses the script line by line, handing each command or error to `f(Command&, why)`; stops
// early when f returns false.
template <class F> void for_each_line(std::string_view text, double step, F&& f) {
    int line_number = 0;
    // A byte-order mark some editors write at the start is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The last line needs no newline: for "a\nb" the second search finds none, `end` becomes 3 and
    // `pos` 4, which ends the loop.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // file as an editor shows it.
        ++line_number;
        std::string line = strip_comment(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        Command c;
        c.line = line_number;
        // The line without its comment is kept, as that is what fail() prints.
        c.text = line;
        std::string why = parse_line(line, step, c);
        if (!f(c, why)) return;
    }
}

} // namespace

// Reads to the end even after errors, so one pass reports them all. The commands hold only the
// well-formed lines, so a caller should look at `errors` before running them.
Script parse_script(std::string_view text, double step) {
    Script script;
    for_each_line(text, step, [&](Command& c, const std::string& why) {
        if (why.empty())
            script.commands.push_back(std::move(c));
        else
            script.errors.push_back({c.line, why});
        return true;
    });
    return script;
}

Script check_script(std::string_view text, double step) {
    Script script;
    for_each_line(text, step, [&](const Command& c, const std::string& why) {
        if (why.empty()) return true;
        // Keeps no commands, and after the first max_reported_errors only counts the rest, so the
        // memory used stays small however bad the text is.
        if (script.errors.size() < max_reported_errors)
            script.errors.push_back({c.line, why});
        else
            ++script.more_errors;
        return true;
    });
    return script;
}

engine::Object* find_object(const engine::World& world, std::string_view path) {
    engine::Scene* scene = world.scene();
    if (!scene || path.empty()) return nullptr;
    if (engine::Object* o = scene->find_path(path)) return o;
    // A path with a slash must match in full; only a bare name goes on to the looser searches
    // below.
    if (path.find('/') != std::string_view::npos) return nullptr;
    if (engine::Object* o = scene->find(path)) return o;
    engine::Object* found = nullptr;
    scene->walk([&](engine::Object& o) {
        // Several objects can share a name: the first one the walk meets wins, and `!found` keeps
        // later ones from replacing it.
        if (!found && o.name() == path) found = &o;
    });
    return found;
}

std::optional<engine::Vec2> screen_point(const engine::World& world, const engine::Object& object) {
    engine::Camera* cam = world.main_camera();
    if (!cam) return std::nullopt;
    engine::Vec3 p = object.world_position();
    // The collider's centre is in the object's own space and may lie away from its position, so it
    // goes through the world matrix; aiming there hits the part that takes the touch. Objects
    // without a box are aimed at by their position.
    if (auto* box = object.get<engine::BoxCollider>()) p = object.world_matrix().point(box->center);
    return cam->world_to_screen(p);
}

std::optional<std::string> check(const Command& c, const engine::World& world) {
    const Row* row = check_row(c.kind);
    // A kind with no check function comes back as held, and that includes `expect sound`: it has
    // to go through ScriptRunner::check_sound to be tested at all.
    if (!row || !row->check) return std::nullopt;
    const engine::Object* o = nullptr;
    // For the text shape c.path holds the text to compare and not a path, so nothing is looked up.
    // For the others a missing object ends here, which is why the check functions use `o` without
    // a null test.
    if (row->shape != Shape::text) {
        o = find_object(world, c.path);
        if (!o) return "no object at " + in_quotes(c.path) + " in scene " + in_quotes(world.scene_name());
    }
    return row->check(c, world, o);
}

// The single `expect` row is replaced by the rows of its checks, in its place in the order. The
// views point at string literals, so they stay valid for the whole run.
std::vector<std::pair<std::string_view, std::string_view>> command_reference() {
    std::vector<std::pair<std::string_view, std::string_view>> rows;
    for (const CommandRow& row : command_rows) {
        if (row.shape != Shape::check) {
            rows.emplace_back(row.usage, row.description);
            continue;
        }
        for (const Row& check : check_rows)
            rows.emplace_back(check.usage, check.description);
    }
    return rows;
}

ScriptRunner::ScriptRunner(engine::World& world, ScriptHost& host, double step, std::ostream& report,
                           std::string script_name)
    : world_(world), host_(host), step_(step), report_(report), script_name_(std::move(script_name)) {
    // From here on the world reports its sounds to this runner, so only those started after
    // construction are counted. The world is held by reference and used again in the destructor,
    // so it must outlive the runner.
    world_.add_sink(this);
}

ScriptRunner::~ScriptRunner() {
    world_.remove_sink(this);
}

void ScriptRunner::sound(const std::string& clip, const std::string&) {
    // The list only grows: check_sound() keeps positions in it, which removing entries would
    // shift.
    sounds_.push_back(clip);
}

std::optional<std::string> ScriptRunner::check_sound(const Command& c) {
    // Counted from where the previous check of this clip stopped.
    auto it = std::find_if(sounds_counted_.begin(), sounds_counted_.end(),
                           [&](const auto& s) { return s.first == c.name; });
    // A clip checked for the first time counts from the start. After no, yes, no the first check
    // of "no" finds 2 and moves its mark to 3, so a second one right away finds 0; "yes" has a
    // mark of its own, still at 0, and finds 1.
    if (it == sounds_counted_.end()) it = sounds_counted_.insert(sounds_counted_.end(), {c.name, 0});
    auto n = static_cast<std::size_t>(
        std::count(sounds_.begin() + static_cast<std::ptrdiff_t>(it->second), sounds_.end(), c.name));
    // Moved on even when the check then fails, so the same sounds are not counted again by the
    // next one.
    it->second = sounds_.size();
    bool ok = c.values.empty() ? n > 0 : n == static_cast<std::size_t>(c.values[0]);
    if (ok) return std::nullopt;
    std::string want = c.values.empty() ? "at least one" : num(c.values[0]);
    return "expected " + want + " sound " + in_quotes(c.name) + " since its last check, found " +
           std::to_string(n);
}

int ScriptRunner::run(const std::vector<Command>& script) {
    for (const Command& c : script) {
        if (stopped_ || world_.quit_requested()) break;
        run_one(c);
    }
    // The total since the runner was made, not just of this call, so a caller that feeds lines in
    // several calls must compare it with the previous total.
    return failures_;
}

// Parses each line just before running it, so the commands of a long script are never all in
// memory. Malformed lines are passed over without a word here; they are meant to be caught by
// check_script() beforehand, with the same step. Line numbers start again at 1 with each call.
int ScriptRunner::run(std::string_view text) {
    for_each_line(text, step_, [&](const Command& c, const std::string& why) {
        if (stopped_ || world_.quit_requested()) return false;
        if (why.empty()) run_one(c);
        return true;
    });
    return failures_;
}

// Each frame a script runs goes through here, so a quit that comes up during one sets stopped_ and
// ends the `wait` or `frames` loop that asked for it.
void ScriptRunner::frame() {
    host_.frame(world_, step_);
    if (world_.quit_requested()) stopped_ = true;
}

// Only counts and reports; the steps after it still run. A line reads like "menu.txt:12: click
// Play: no object at ...", with the script's text escaped so that it cannot break the report's
// layout.
void ScriptRunner::fail(const Command& c, const std::string& why) {
    ++failures_;
    report_ << script_name_ << ":" << c.line << ": " << printable(engine::cut(c.text)) << ": " << why << "\n";
}

// Reports its own failure, so callers simply do nothing on nullopt; a second fail() there would
// count the step twice.
std::optional<engine::Vec2> ScriptRunner::target(const Command& c) {
    if (c.at) return c.at;
    engine::Object* o = find_object(world_, c.path);
    if (!o) {
        fail(c, "no object at " + in_quotes(c.path) + " in scene " + in_quotes(world_.scene_name()));
        return std::nullopt;
    }
    auto p = screen_point(world_, *o);
    if (!p) fail(c, "no main camera to aim at " + in_quotes(c.path));
    return p;
}

engine::Vec2 ScriptRunner::finger_position(std::int64_t finger) const {
    for (auto& [id, at] : fingers_)
        if (id == finger) return at;
    // A finger that was never put down, or has already come up, gets the default point.
    return {};
}

// The command holds only its kind, so the row is looked up again here. By now the arguments have
// been checked, and the step functions count on that.
void ScriptRunner::run_one(const Command& c) {
    command_row(c.kind).run(*this, c);
}

} // namespace app
