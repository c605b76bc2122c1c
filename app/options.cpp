#include "app/options.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {

bool positive_number(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out > 0;
}

bool size(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](const std::string& t, int& out) {
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && end == t.data() + t.size() && out >= 64 && out <= 16384;
    };
    return whole(s.substr(0, x), w) && whole(s.substr(x + 1), h);
}

} // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (!positive_number(v, step) || step > 1) {
                error = "--fixed-step needs seconds above 0 and at most 1, got \"" + v + "\"";
                return std::nullopt;
            }
            o.fixed_step = step;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            if (!size(v, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (64 to 16384 each), got \"" + v + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

std::string usage() {
    return "usage: dollroom [options]\n"
           "  --headless            no window, no sound device (SDL's offscreen and dummy drivers)\n"
           "  --script FILE         run a script of input and checks (docs/script-format.md)\n"
           "  --fixed-step SECONDS  advance both clocks by exactly this each frame (1/60 with --script)\n"
           "  --trace FILE          write scene starts, log lines, sounds, addresses and messages as JSON "
           "lines\n"
           "  --log FILE            also write the debug log to FILE\n"
           "  --assets DIR          the folder with scenes/build.json (default: the game's assets/)\n"
           "  --size WxH            window size in pixels (default 1280x720)\n"
           "  --scene NAME          start in this scene of the build instead of the first\n"
           "  --no-multitouch       report multi-touch as switched off\n"
           "  --help                this text\n"
           "exit status: 0 ok, 1 a script check failed, 2 bad command line, script or scene data\n";
}

} // namespace app
