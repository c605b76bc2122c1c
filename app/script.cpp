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

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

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
    return {s.substr(0, end), trim(s.substr(end))};
}

// The trimmed rest and the last word.
std::pair<std::string_view, std::string_view> split_last(std::string_view s) {
    s = trim(s);
    std::size_t start = s.size();
    while (start > 0 && !is_space(s[start - 1]))
        --start;
    return {trim(s.substr(0, start)), s.substr(start)};
}

bool number(std::string_view tok, double& out) {
    if (tok.empty()) return false;
    if (tok.front() == '+') tok.remove_prefix(1);
    return parse_number(tok, out);
}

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
    if (!tail.empty() || !number(x, vx) || !number(y, vy)) return std::nullopt;
    return engine::Vec2{static_cast<float>(vx), static_cast<float>(vy)};
}

// Splits `count` numbers off the end of s (or as many as there are, down to `least`), leaving the
// path in front of them.
bool trailing_numbers(std::string_view s, std::size_t least, std::size_t most, std::string& path,
                      std::vector<double>& values) {
    std::vector<double> found;
    std::string_view rest = trim(s);
    while (found.size() < most) {
        auto [front, last] = split_last(rest);
        double v = 0;
        if (front.empty() || !number(last, v)) break;
        found.insert(found.begin(), v);
        rest = front;
    }
    if (found.size() < least || rest.empty()) return false;
    path = std::string(rest);
    values = std::move(found);
    return true;
}

std::string strip_comment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || is_space(line[i - 1]))) return std::string(trim(line.substr(0, i)));
    return std::string(trim(line));
}

std::string in_quotes(std::string_view s) {
    return printable(engine::quoted_name(s));
}

std::string num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A run stays bounded (an hour of game time at 60 frames a second is 216,000 frames).
constexpr double max_wait_seconds = 3600;
constexpr std::int64_t max_frames = 1'000'000;

// Parses one non-empty line into c; returns why it is malformed, or an empty string.
std::string parse_line(std::string_view line, Command& c) {
    // Plain variables, not a structured binding: the lambdas below capture them.
    auto split = split_first(line);
    std::string_view word = split.first, rest = split.second;
    auto no_args = [&](Kind k) -> std::string {
        c.kind = k;
        return rest.empty() ? "" : std::string(word) + " takes nothing after it";
    };
    auto needs_path = [&](Kind k) -> std::string {
        c.kind = k;
        c.path = std::string(rest);
        return rest.empty() ? std::string(word) + " needs an object path" : "";
    };
    auto needs_point = [&](Kind k) -> std::string {
        c.kind = k;
        c.at = point(rest);
        return c.at ? "" : std::string(word) + " needs two numbers X Y (window pixels)";
    };
    auto needs_finger = [&](Kind k, std::string_view& after) -> std::string {
        c.kind = k;
        auto [id, tail] = split_first(rest);
        after = tail;
        return whole(id, c.finger) ? "" : std::string(word) + " needs a whole-number finger ID first";
    };

    if (word == "wait") {
        c.kind = Kind::wait;
        double s = 0;
        if (!number(rest, s) || s < 0 || s > max_wait_seconds)
            return "wait needs one number of seconds, from 0 to " + num(max_wait_seconds);
        c.values = {s};
        return "";
    }
    if (word == "frames") {
        c.kind = Kind::frames;
        std::int64_t n = 0;
        if (!whole(rest, n) || n < 0 || n > max_frames)
            return "frames needs one whole number, from 0 to " + std::to_string(max_frames);
        c.values = {static_cast<double>(n)};
        return "";
    }
    if (word == "click") return needs_path(Kind::click);
    if (word == "press") return needs_path(Kind::press);
    if (word == "release") return no_args(Kind::release);
    if (word == "mouse-down") return needs_point(Kind::mouse_down);
    if (word == "mouse-move") return needs_point(Kind::mouse_move);
    if (word == "mouse-up") return no_args(Kind::mouse_up);
    if (word == "touch-down" || word == "touch-move") {
        std::string_view after;
        std::string why = needs_finger(word == "touch-down" ? Kind::touch_down : Kind::touch_move, after);
        if (!why.empty()) return why;
        if (after.empty()) return std::string(word) + " needs an object path or X Y after the finger ID";
        c.at = point(after);
        if (!c.at) c.path = std::string(after);
        return "";
    }
    if (word == "touch-up" || word == "touch-cancel") {
        std::string_view after;
        std::string why = needs_finger(word == "touch-up" ? Kind::touch_up : Kind::touch_cancel, after);
        if (!why.empty()) return why;
        return after.empty() ? "" : std::string(word) + " takes only a finger ID";
    }
    if (word == "screenshot") {
        c.kind = Kind::screenshot;
        c.path = std::string(rest);
        std::string lower = c.path;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.size() < 5 || lower.substr(lower.size() - 4) != ".png")
            return "screenshot needs a FILE.png";
        return "";
    }
    if (word == "dump") {
        c.kind = Kind::dump;
        c.path = std::string(rest);
        return rest.empty() ? "dump needs a FILE.json" : "";
    }
    if (word == "resize") {
        c.kind = Kind::resize;
        auto x = rest.find('x');
        double w = 0, h = 0;
        if (x == std::string_view::npos || !number(rest.substr(0, x), w) || !number(rest.substr(x + 1), h) ||
            !window_size_ok(w, h))
            return "resize needs WIDTHxHEIGHT in pixels " + window_size_rule;
        c.values = {w, h};
        return "";
    }
    if (word == "quit") return no_args(Kind::quit);
    if (word != "expect") return "unknown command " + in_quotes(word);

    auto [what, body] = split_first(rest);
    if (what == "scene" || what == "log") {
        c.kind = what == "scene" ? Kind::expect_scene : Kind::expect_log;
        c.path = std::string(body);
        return body.empty() ? "expect " + std::string(what) + " needs a text to compare" : "";
    }
    if (what == "active" || what == "drawn") {
        c.kind = what == "active" ? Kind::expect_active : Kind::expect_drawn;
        auto [path, value] = split_last(body);
        if (path.empty() || (value != "true" && value != "false"))
            return "expect " + std::string(what) + " needs an object path and true or false";
        c.path = std::string(path);
        c.flag = value == "true";
        return "";
    }
    if (what == "position") {
        c.kind = Kind::expect_position;
        if (!trailing_numbers(body, 2, 3, c.path, c.values))
            return "expect position needs an object path and X Y or X Y Z";
        return "";
    }
    if (what == "scale") {
        c.kind = Kind::expect_scale;
        if (!trailing_numbers(body, 3, 3, c.path, c.values))
            return "expect scale needs an object path and X Y Z";
        return "";
    }
    if (what == "rotation") {
        c.kind = Kind::expect_rotation;
        if (!trailing_numbers(body, 1, 1, c.path, c.values))
            return "expect rotation needs an object path and an angle in degrees";
        return "";
    }
    if (what == "sprite") {
        c.kind = Kind::expect_sprite;
        auto [path, frame] = split_last(body);
        if (path.empty()) return "expect sprite needs an object path and a frame name";
        c.path = std::string(path);
        c.name = std::string(frame);
        return "";
    }
    if (what == "sound") {
        c.kind = Kind::expect_sound;
        auto [clip, count] = split_first(body);
        c.name = std::string(clip);
        if (clip.empty()) return "expect sound needs a clip (its asset path) and maybe a count";
        if (!count.empty()) {
            std::int64_t n = 0;
            if (!whole(count, n) || n < 0)
                return "expect sound takes one whole count, 0 or more, after the clip";
            c.values = {static_cast<double>(n)};
        }
        return "";
    }
    if (what == "inside") {
        c.kind = Kind::expect_inside;
        if (!trailing_numbers(body, 4, 4, c.path, c.values) || c.values[0] > c.values[2] ||
            c.values[1] > c.values[3])
            return "expect inside needs an object path and LEFT BOTTOM RIGHT TOP (world units)";
        return "";
    }
    return "unknown check " + in_quotes(what) +
           " (expect scene, active, drawn, log, position, scale, rotation, sprite, sound or inside)";
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

std::string vec(engine::Vec3 v, std::size_t n) {
    std::string s = num(v.x) + " " + num(v.y);
    if (n > 2) s += " " + num(v.z);
    return s;
}

} // namespace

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
        bool whole = n > 0 && i + n <= s.size();
        std::uint32_t cp = n == 2 ? b & 0x1fu : n == 3 ? b & 0x0fu : b & 0x07u;
        for (std::size_t k = 1; whole && k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            whole = (c & 0xc0) == 0x80;
            cp = (cp << 6) | (c & 0x3fu);
        }
        std::uint32_t least = n == 2 ? 0xa0 : n == 3 ? 0x800 : 0x10000;
        bool invisible = (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
                         (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff;
        if (whole && cp >= least && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff) && !invisible) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            escape(b);
            ++i;
        }
    }
    return out;
}

namespace {

// Parses the script line by line, handing each command or error to `f(Command&, why)`; stops
// early when f returns false.
template <class F> void for_each_line(std::string_view text, F&& f) {
    int line_number = 0;
    // A byte-order mark some editors write at the start is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++line_number;
        std::string line = strip_comment(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        Command c;
        c.line = line_number;
        c.text = line;
        std::string why = parse_line(line, c);
        if (!f(c, why)) return;
    }
}

} // namespace

Script parse_script(std::string_view text) {
    Script script;
    for_each_line(text, [&](Command& c, const std::string& why) {
        if (why.empty())
            script.commands.push_back(std::move(c));
        else
            script.errors.push_back({c.line, why});
        return true;
    });
    return script;
}

Script check_script(std::string_view text) {
    Script script;
    for_each_line(text, [&](const Command& c, const std::string& why) {
        if (why.empty()) return true;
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
    if (path.find('/') != std::string_view::npos) return nullptr;
    if (engine::Object* o = scene->find(path)) return o;
    engine::Object* found = nullptr;
    scene->walk([&](engine::Object& o) {
        if (!found && o.name() == path) found = &o;
    });
    return found;
}

std::optional<engine::Vec2> screen_point(const engine::World& world, const engine::Object& object) {
    engine::Camera* cam = world.main_camera();
    if (!cam) return std::nullopt;
    engine::Vec3 p = object.world_position();
    if (auto* box = object.get<engine::BoxCollider>()) p = object.world_matrix().point(box->center);
    return cam->world_to_screen(p);
}

std::optional<std::string> check(const Command& c, const engine::World& world) {
    if (c.kind == Kind::expect_scene) {
        if (world.scene_name() == c.path) return std::nullopt;
        return "expected scene " + in_quotes(c.path) + ", found scene " + in_quotes(world.scene_name());
    }
    if (c.kind == Kind::expect_log) {
        const auto& lines = world.log_lines();
        for (const auto& l : lines)
            if (l == c.path) return std::nullopt;
        return "expected a log line " + in_quotes(c.path) + ", found " +
               (lines.empty() ? std::string("no log lines")
                              : "none such; the last is " + in_quotes(lines.back()));
    }
    engine::Object* o = find_object(world, c.path);
    if (!o) return "no object at " + in_quotes(c.path) + " in scene " + in_quotes(world.scene_name());
    auto sprite = [&]() { return o->get<engine::Sprite>(); };
    switch (c.kind) {
    case Kind::expect_active:
        if (o->active_self() == c.flag) return std::nullopt;
        return std::string("expected active ") + (c.flag ? "true" : "false") + ", found " +
               (o->active_self() ? "true" : "false");
    case Kind::expect_drawn: {
        auto* s = sprite();
        if (!s) return "expected a sprite on " + in_quotes(c.path) + ", found none";
        if (s->drawn() == c.flag) return std::nullopt;
        return std::string("expected drawn ") + (c.flag ? "true" : "false") + ", found " +
               (s->drawn() ? "true" : "false");
    }
    case Kind::expect_position: {
        engine::Vec3 p = o->world_position();
        bool ok = near(p.x, c.values[0], 0.01) && near(p.y, c.values[1], 0.01) &&
                  (c.values.size() < 3 || near(p.z, c.values[2], 0.01));
        if (ok) return std::nullopt;
        engine::Vec3 want{static_cast<float>(c.values[0]), static_cast<float>(c.values[1]),
                          c.values.size() > 2 ? static_cast<float>(c.values[2]) : 0.0f};
        return "expected world position " + vec(want, c.values.size()) + ", found " + vec(p, c.values.size());
    }
    case Kind::expect_scale: {
        engine::Vec3 s = o->local_scale();
        if (near(s.x, c.values[0], 1e-4) && near(s.y, c.values[1], 1e-4) && near(s.z, c.values[2], 1e-4))
            return std::nullopt;
        return "expected local scale " + num(c.values[0]) + " " + num(c.values[1]) + " " + num(c.values[2]) +
               ", found " + vec(s, 3);
    }
    case Kind::expect_rotation: {
        double found = o->rotation().z;
        double diff = std::fmod(found - c.values[0], 360.0);
        if (diff > 180) diff -= 360;
        if (diff < -180) diff += 360;
        if (std::fabs(diff) <= 0.05) return std::nullopt;
        return "expected rotation " + num(c.values[0]) + " degrees, found " + num(found);
    }
    case Kind::expect_inside: {
        // The box collider of the object and of every active object under it.
        std::string outside;
        auto test = [&](const engine::Object& x) {
            auto* box = x.get<engine::BoxCollider>();
            if (!outside.empty() || !box || !x.active_in_hierarchy()) return;
            engine::Mat4 m = x.world_matrix();
            for (float sx : {-0.5f, 0.5f})
                for (float sy : {-0.5f, 0.5f}) {
                    engine::Vec3 p =
                        m.point(box->center + engine::Vec3{box->size.x * sx, box->size.y * sy, 0});
                    if (p.x < c.values[0] - 1e-3 || p.y < c.values[1] - 1e-3 || p.x > c.values[2] + 1e-3 ||
                        p.y > c.values[3] + 1e-3) {
                        outside = in_quotes(x.path()) + " reaches out to " + vec(p, 2);
                        return;
                    }
                }
        };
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
    case Kind::expect_sprite: {
        auto* s = sprite();
        if (!s) return "expected a sprite on " + in_quotes(c.path) + ", found none";
        const auto* f = s->frame();
        if (f && f->name == c.name) return std::nullopt;
        return "expected sprite " + in_quotes(c.name) + ", found " +
               (f ? in_quotes(f->name) : "no frame (sprite_id " + std::to_string(s->sprite_id) + ")");
    }
    default:
        return std::nullopt;
    }
}

ScriptRunner::ScriptRunner(engine::World& world, ScriptHost& host, double step, std::ostream& report,
                           std::string script_name)
    : world_(world), host_(host), step_(step), report_(report), script_name_(std::move(script_name)) {
    world_.add_sink(this);
}

ScriptRunner::~ScriptRunner() {
    world_.remove_sink(this);
}

void ScriptRunner::sound(const std::string& clip, const std::string&) {
    sounds_.push_back(clip);
}

std::optional<std::string> ScriptRunner::check_sound(const Command& c) {
    // Counted from where the previous check of this clip stopped.
    auto it = std::find_if(sounds_counted_.begin(), sounds_counted_.end(),
                           [&](const auto& s) { return s.first == c.name; });
    if (it == sounds_counted_.end()) it = sounds_counted_.insert(sounds_counted_.end(), {c.name, 0});
    auto n = static_cast<std::size_t>(
        std::count(sounds_.begin() + static_cast<std::ptrdiff_t>(it->second), sounds_.end(), c.name));
    it->second = sounds_.size();
    bool ok = c.values.empty() ? n > 0 : n == static_cast<std::size_t>(c.values[0]);
    if (ok) return std::nullopt;
    std::string want = c.values.empty() ? "at least one" : num(c.values[0]);
    return "expected " + want + " sound " + in_quotes(c.name) + " since its last check, found " +
           std::to_string(n);
}

int ScriptRunner::run(const std::vector<Command>& commands) {
    for (const Command& c : commands) {
        if (stopped_ || world_.quit_requested()) break;
        run_one(c);
    }
    return failures_;
}

int ScriptRunner::run(std::string_view text) {
    for_each_line(text, [&](const Command& c, const std::string& why) {
        if (stopped_ || world_.quit_requested()) return false;
        if (why.empty()) run_one(c);
        return true;
    });
    return failures_;
}

void ScriptRunner::frame() {
    host_.frame(world_, step_);
    if (world_.quit_requested()) stopped_ = true;
}

void ScriptRunner::fail(const Command& c, const std::string& why) {
    ++failures_;
    report_ << script_name_ << ":" << c.line << ": " << printable(engine::cut(c.text)) << ": " << why << "\n";
}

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
    return {};
}

void ScriptRunner::run_one(const Command& c) {
    using engine::InputEvent;
    auto mouse = [&](InputEvent::Kind k, engine::Vec2 at) {
        mouse_ = at;
        host_.inject({k, 0, at});
    };
    auto finger = [&](InputEvent::Kind k, std::int64_t id, engine::Vec2 at) { host_.inject({k, id, at}); };
    auto forget = [&](std::int64_t id) {
        std::erase_if(fingers_, [&](const auto& f) { return f.first == id; });
    };
    switch (c.kind) {
    case Kind::wait: {
        double until = world_.time() + c.values[0] - 1e-9;
        do
            frame();
        while (!stopped_ && world_.time() < until);
        break;
    }
    case Kind::frames:
        for (double i = 0; i < c.values[0] && !stopped_; ++i)
            frame();
        break;
    case Kind::click:
    case Kind::press:
        if (auto at = target(c)) {
            // The pointer gets there first, as a real mouse would.
            mouse(InputEvent::Kind::mouse_move, *at);
            mouse(InputEvent::Kind::mouse_down, *at);
            frame();
            if (c.kind == Kind::click) mouse(InputEvent::Kind::mouse_up, *at);
        }
        break;
    case Kind::release:
    case Kind::mouse_up:
        mouse(InputEvent::Kind::mouse_up, mouse_);
        break;
    case Kind::mouse_down:
        mouse(InputEvent::Kind::mouse_move, *c.at);
        mouse(InputEvent::Kind::mouse_down, *c.at);
        break;
    case Kind::mouse_move:
        mouse(InputEvent::Kind::mouse_move, *c.at);
        break;
    case Kind::touch_down:
    case Kind::touch_move:
        if (auto at = target(c)) {
            forget(c.finger);
            fingers_.emplace_back(c.finger, *at);
            finger(c.kind == Kind::touch_down ? InputEvent::Kind::finger_down : InputEvent::Kind::finger_move,
                   c.finger, *at);
        }
        break;
    case Kind::touch_up:
    case Kind::touch_cancel:
        finger(c.kind == Kind::touch_up ? InputEvent::Kind::finger_up : InputEvent::Kind::finger_cancel,
               c.finger, finger_position(c.finger));
        forget(c.finger);
        break;
    case Kind::screenshot: {
        std::string error;
        if (!host_.screenshot(c.path, error)) fail(c, "could not write " + in_quotes(c.path) + ": " + error);
        break;
    }
    case Kind::resize: {
        std::string error;
        if (!host_.resize(static_cast<int>(c.values[0]), static_cast<int>(c.values[1]), error))
            fail(c, "could not resize the window: " + error);
        break;
    }
    case Kind::dump: {
        if (std::string why = output_problem(c.path); !why.empty()) {
            fail(c, "could not write " + in_quotes(c.path) + ": " + why);
            break;
        }
        std::ofstream out(c.path);
        if (out) out << world_.dump().dump(2) << "\n";
        if (!out) fail(c, "could not write " + in_quotes(c.path));
        break;
    }
    case Kind::quit:
        stopped_ = true;
        break;
    case Kind::expect_sound:
        if (auto why = check_sound(c)) fail(c, *why);
        break;
    default:
        if (auto why = check(c, world_)) fail(c, *why);
        break;
    }
}

} // namespace app
