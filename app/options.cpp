/*
 * Turns the command line into an Options value, or into a message about the first argument that is
 * wrong. parse_options walks the arguments from left to right: flags set a field, other options
 * take the next argument, and numeric values go through small parsers that accept only a complete,
 * in-range text. An unknown argument is compared by edit distance with the options named in
 * usage(), so the help text is also the source of the suggestions.
 */
#include "app/options.h"

#include "app/number.h"
#include "engine/quoted.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

namespace {

bool positive_number(const std::string& s, double& out) {
    return parse_number(s, out) && out > 0;
}

bool size(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    // from_chars stops at the first character it cannot use, so the end must be checked as well:
    // "1280x720x" leaves "720x" for the height and is refused. A minus sign does parse;
    // window_size_ok turns negative sizes away.
    auto whole = [](const std::string& t, int& out) {
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && end == t.data() + t.size();
    };
    return whole(s.substr(0, x), w) && whole(s.substr(x + 1), h) && window_size_ok(w, h);
}

// "L,T,R,B": four numbers of pixels.
bool insets(const std::string& s, std::array<float, 4>& out) {
    std::istringstream in(s);
    std::string part;
    std::size_t n = 0;
    while (std::getline(in, part, ',')) {
        double v = 0;
        // The count is tested first, so a fifth number is refused before it could be written past
        // the array.
        if (n == out.size() || !parse_number(part, v) || v < 0 || v > 16384) return false;
        out[n++] = static_cast<float>(v);
    }
    // getline yields no empty part after a final comma, so "1,2,3,4," would pass as four numbers
    // without the second test. Empty text fails the count first, which keeps back() from being
    // called on an empty string.
    return n == out.size() && s.back() != ',';
}

// Optimal-alignment edit distance: insertions, deletions, changes and swaps of neighbours.
std::size_t distance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b. Against an
    // empty prefix that is just the length of the other one.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbours in the wrong order cost 1 here instead of two changes: "--scnee" is 1
            // away from "--scene".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The known option nearest to `arg` as written in the usage ("--scene NAME"), or "" when none is
// close enough to be what was meant. The usage text is the list, so a new option is found too.
std::string nearest_option(const std::string& arg) {
    std::string typed = arg.substr(0, arg.find('=')); // "--scene=main" meant "--scene main"
    std::string best;
    // Starts one above the limit because the test below is strict. The limit is a third of the
    // typed length, at least 1: the 7 characters of "--scnee" allow 2 edits, and 3 are too many.
    std::size_t best_distance = std::max<std::size_t>(1, typed.size() / 3) + 1;
    std::istringstream lines(usage());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, value;
        words >> name >> value;
        // Skips the heading and the exit status line. A wrapped description line must not begin
        // with a dash, or it would be taken for an option.
        if (name.rfind("-", 0) != 0) continue;
        // Each match lowers the bar for the next, so on a tie the option listed first wins.
        if (std::size_t d = distance(typed, name); d < best_distance) {
            best_distance = d;
            // The second word counts as a value only if it starts with a capital, as FILE does.
            // The description of an option without a value must therefore start in lower case. The
            // cast is needed because isupper is undefined for negative char values.
            bool placeholder = !value.empty() && std::isupper(static_cast<unsigned char>(value[0]));
            best = placeholder ? name + " " + value : name;
        }
    }
    return best;
}

} // namespace

bool window_size_ok(double width, double height) {
    // The product is taken in double, so large sides cannot overflow an int. Both limits apply:
    // 8192x4050 is exactly the pixel maximum and passes, while 8192x4320 is refused though each
    // side is allowed. NaN fails the comparisons.
    return width >= min_window_side && height >= min_window_side && width <= max_window_side &&
           height <= max_window_side && width * height <= max_window_pixels && width == std::floor(width) &&
           height == std::floor(height);
}

// The pixel limit is written out by hand, so it has to change together with max_window_pixels.
const std::string window_size_rule = "(" + std::to_string(min_window_side) + " to " +
                                     std::to_string(max_window_side) + " a side, 7680x4320 pixels at most)";

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Empty values are refused because an empty string in Options means the option was not
        // given.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--no-multitouch")
            o.multi_touch = false;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.trace)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.log)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assets)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--fixed-step") {
            if (!value(v)) return std::nullopt;
            double step = 0;
            // A step too small to move the clock on would make every wait endless.
            if (!positive_number(v, step) || step < 1e-4 || step > 1) {
                error = "--fixed-step needs seconds from 0.0001 to 1, got " + engine::quoted_name(v);
                return std::nullopt;
            }
            o.fixed_step = step;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            // A failed parse may already have changed width or height, which does no harm because
            // o is dropped on the error return.
            if (!size(v, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels " + window_size_rule + ", got " +
                        engine::quoted_name(v);
                return std::nullopt;
            }
        } else if (a == "--insets") {
            if (!value(v)) return std::nullopt;
            if (!insets(v, o.insets)) {
                error = "--insets needs LEFT,TOP,RIGHT,BOTTOM in pixels (0 to 16384 each), got " +
                        engine::quoted_name(v);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + engine::quoted_name(a);
            if (std::string near = nearest_option(a); !near.empty()) error += " (did you mean " + near + "?)";
            return std::nullopt;
        }
    }
    return o;
}

// nearest_option reads this text, so each option needs its own line, with its name first and any
// value second.
std::string usage() {
    return "usage: dollroom [options]\n"
           "  --headless            no window, no sound device (SDL's offscreen and dummy drivers)\n"
           "  --script FILE         run a script of input and checks (docs/script-format.md)\n"
           "  --fixed-step SECONDS  advance both clocks by exactly this each frame (1/60 with --script)\n"
           "  --trace FILE          write scene starts, log lines, sounds, addresses and messages as JSON "
           "lines\n"
           "  --log FILE            also write the debug log to FILE\n"
           "  --assets DIR          the folder with scenes/build.json (default: found from the program)\n"
           "  --size WxH            window size in pixels (default 1280x720)\n"
           "  --insets L,T,R,B      pixels at the window's edges that a notch or home bar hides\n"
           "  --scene NAME          start in this scene of the build instead of the first\n"
           "  --no-multitouch       report multi-touch as switched off\n"
           "  --stats               print frame-time statistics at exit (and close the trace with them)\n"
           "  --help                this text\n"
           "exit status: 0 ok, 1 a script check failed, 2 bad command line, script or scene data\n";
}

} // namespace app
