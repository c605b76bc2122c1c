// What both picture makers share: keys, the SVG root tag, the checks on a file, and making one
// picture or one band of it (picture_job.h). The two strategies live beside this file:
// pictures_inline.cpp and pictures_threaded.cpp.
#include "engine/sdl/pictures.h"

#include "engine/assets.h"
#include "engine/sdl/picture_job.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/leak_checker.h"

#ifdef DOLLROOM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

namespace {

// SDL_image's SVG loader keeps its parsed picture when a file parses to no size (a broken file):
// 16 bytes of its own, once per broken file. The sanitizer build first loads the file at one
// pixel with the leak checker looking away, and frees that picture here, so only the library's
// leak can come of it; the real load runs watched, so a picture of ours left unfreed is reported.
// (A suppression by name would not match: the library has no frame pointers, so the recorded
// stack skips its frames.)
SDL_Surface* load_svg(SDL_RWops* rw, int width, int height) {
#ifdef DOLLROOM_LEAK_CHECKER
    {
        __lsan::ScopedDisabler library_leak;
        SDL_Surface* probe = IMG_LoadSizedSVG_RW(rw, 1, 1);
        if (!probe) return nullptr;
        SDL_FreeSurface(probe);
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
#endif
    return IMG_LoadSizedSVG_RW(rw, width, height);
}

} // namespace

SDL_Surface* svg_from_text(const std::string& text, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = load_svg(rw, width, height);
    SDL_RWclose(rw);
    return s;
}

namespace {

// A PNG, read by the PNG decoder alone (IMG_Load would pick one by the bytes).
SDL_Surface* load_png(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return s;
}

bool ends_with_svg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg";
}

bool numbers(const std::string& text, float* out, int count) {
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]) || !std::isfinite(out[i])) return false;
    std::string rest;
    in >> rest;
    return rest.empty() || (count == 1 && rest == "px");
}

std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

// Reads the number at `at` the way the SVG reader does (digits, a point and digits, an exponent),
// or returns false when none starts there; a second point starts the next number, so ".9.9" is
// two of them.
bool read_number(const std::string& text, std::size_t& at, double& value) {
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t from = at;
    if (!digit(at) && !(text[at] == '.' && digit(at + 1))) return false;
    while (digit(at))
        ++at;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (digit(at))
            ++at;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (digit(e)) {
            at = e;
            while (digit(at))
                ++at;
        }
    }
    value = std::strtod(text.substr(from, at - from).c_str(), nullptr);
    return true;
}

// The numbers in the text as the SVG reader reads them: each coordinate, size or colour's digits
// counts once; and the largest of them.
struct Numbers {
    std::size_t count = 0;
    double largest = 0;
};
Numbers count_numbers(const std::string& text) {
    Numbers n;
    double v = 0;
    for (std::size_t at = 0; at < text.size();)
        if (read_number(text, at, v)) {
            ++n.count;
            if (std::isfinite(v)) n.largest = std::max(n.largest, v);
        } else
            ++at;
    return n;
}

// The shortest period of the text's dash patterns (stroke-dasharray, as an attribute or in a
// style), in the drawing's units; 0 when it has none that dashes.
double shortest_dash_period(const std::string& text) {
    double shortest = 0;
    const std::string name = "stroke-dasharray";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        std::size_t i = at + name.size(), end = text.find_first_of("\"';>", text.find_first_of("=:", i) + 2);
        double period = 0, v = 0;
        for (i = text.find_first_of("=:", i); i != std::string::npos && i < std::min(end, text.size());)
            if (read_number(text, i, v))
                period += v;
            else
                ++i;
        // The reader dashes only with a period above a millionth.
        if (period > 1e-6 && (shortest == 0 || period < shortest)) shortest = period;
    }
    return shortest;
}

const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_png(const std::string& head) {
    return head.size() >= 8 && std::memcmp(head.data(), png_signature, 8) == 0;
}

// SVG text begins, after a byte-order mark and white space, with a tag (or the XML declaration).
bool is_svg(const std::string& head) {
    std::size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
        ++at;
    return at < head.size() && head[at] == '<';
}

// The first bytes of a file, for messages: printable ones as they are, the rest as \xNN.
std::string opening(const std::string& head) {
    std::string out;
    for (std::size_t i = 0; i < std::min<std::size_t>(head.size(), 8); ++i) {
        auto b = static_cast<unsigned char>(head[i]);
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        out += b >= 0x20 && b < 0x7f && b != '"' && b != '\\' ? std::string(1, head[i]) : std::string(hex);
    }
    return out;
}

// Why a picture named `svg` (or else a PNG) is refused from its first bytes, before anything
// reads it as a picture: the decoder knows many formats by their bytes, whatever the name says, so
// only the one the name promises may pass, and a PNG only at a size its header gives in bounds.
std::string format_problem(const std::string& file, bool svg) {
    std::string head(512, '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file;
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (svg && is_svg(head)) return {};
    if (svg && is_png(head)) return "it holds a PNG picture, not an SVG";
    if (!svg && is_svg(head)) return "it holds an SVG picture, not a PNG";
    if (!is_png(head) || head.size() < 24 || head.compare(12, 4, "IHDR") != 0)
        return "it holds neither a PNG nor an SVG picture (it begins \"" + opening(head) + "\")";
    if (svg) return "it holds a PNG picture, not an SVG";
    auto be32 = [&](int at) {
        auto b = [&](int i) { return static_cast<unsigned long>(static_cast<unsigned char>(head[at + i])); };
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    };
    unsigned long w = be32(16), h = be32(20);
    if (w <= static_cast<unsigned long>(max_picture_side) &&
        h <= static_cast<unsigned long>(max_picture_side))
        return {};
    return "the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, over the limit of " +
           std::to_string(max_picture_side) + " a side";
}

// Why an SVG of `bytes` bytes is refused before it is read; empty when it is within bounds.
std::string svg_bytes_problem(std::uintmax_t bytes) {
    if (bytes <= max_svg_bytes) return {};
    return "the file is " + std::to_string(bytes) + " bytes, over the limit of " +
           std::to_string(max_svg_bytes);
}

// Why an SVG's text is refused before it is rasterised `side` pixels long; empty when it is within
// bounds.
std::string svg_problem(const std::string& text, int side) {
    if (std::string why = svg_bytes_problem(text.size()); !why.empty()) return why;
    std::size_t most = max_svg_work / static_cast<std::size_t>(std::max(side, 1));
    Numbers n = count_numbers(text);
    if (n.count > most)
        return "the drawing holds " + std::to_string(n.count) + " numbers, too many for a picture " +
               std::to_string(side) + " pixels long (at most " + std::to_string(most) + ")";
    // Each dash is a piece of stroke of its own: a path of every number's segments, each as long
    // as the drawing's largest number allows, cut at the shortest period.
    if (double period = shortest_dash_period(text); period > 0) {
        double dashes = static_cast<double>(n.count) * 2.83 * std::max(n.largest, 1.0) / period;
        if (dashes > max_svg_dashes)
            return "its dash pattern of " + number(period) + " units would cut its paths into some " +
                   number(dashes) + " dashes (at most " + std::to_string(max_svg_dashes) + ")";
    }
    return {};
}

} // namespace

PictureKey picture_key(const std::string& path, float pixels) {
    if (!ends_with_svg(path)) return {path, 0};
    // A hair under a whole pixel counts as that pixel: corners computed in floats land on
    // 1728.0001 as readily as on 1728. Clamped first, so no size is too large for an int.
    float wanted =
        std::isnan(pixels) ? 1.0f : std::clamp(pixels - 0.01f, 1.0f, static_cast<float>(max_picture_side));
    int needed = static_cast<int>(std::ceil(wanted));
    int top = 1;
    while (top * 2 <= needed)
        top *= 2;
    int step = std::max(4, top / 16);
    return {path, std::min((needed + step - 1) / step * step, max_picture_side)};
}

bool parse_svg_root(const std::string& text, SvgRoot& root) {
    std::size_t at = 0;
    for (;;) {
        at = text.find("<svg", at);
        if (at == std::string::npos) return false;
        if (at + 4 < text.size() && std::isspace(static_cast<unsigned char>(text[at + 4]))) break;
        at += 4;
    }
    root.begin = at;
    std::size_t i = at + 4;
    bool have_width = false, have_height = false;
    for (;;) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t start = i;
        if (i >= text.size()) return false;
        if (text[i] == '>' || text[i] == '/') {
            root.end = text.find('>', i);
            if (root.end == std::string::npos) return false;
            ++root.end;
            root.has_size = have_width && have_height;
            return true;
        }
        std::size_t eq = text.find('=', i);
        if (eq == std::string::npos || eq + 1 >= text.size()) return false;
        std::string name = text.substr(i, eq - i);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        std::size_t q = eq + 1;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
            ++q;
        if (q >= text.size() || (text[q] != '"' && text[q] != '\'')) return false;
        std::size_t close = text.find(text[q], q + 1);
        if (close == std::string::npos) return false;
        std::string value = text.substr(q + 1, close - q - 1);
        i = close + 1;
        if (name == "viewBox")
            root.has_view = numbers(value, root.view, 4) && root.view[2] > 0 && root.view[3] > 0;
        else if (name == "width")
            have_width = numbers(value, &root.width, 1) && root.width > 0;
        else if (name == "height")
            have_height = numbers(value, &root.height, 1) && root.height > 0;
        else
            root.other += " " + text.substr(start, i - start); // a band's tag is "<svg" + other
    }
}

PictureJob::PictureJob(PictureKey k, const std::string& assets)
    : key(std::move(k)), file(assets.empty() ? key.path : assets + "/" + key.path) {}

PictureJob::~PictureJob() {
    if (surface) SDL_FreeSurface(surface);
}

void PictureJob::prepare(const BandPlan& plan) {
    cut(plan);
    left_ = bands;
}

void PictureJob::cut(const BandPlan& plan) {
    if (refused = format_problem(file, key.size > 0); !refused.empty() || key.size == 0) return;
    std::error_code ec;
    if (auto bytes = std::filesystem::file_size(file, ec); !ec)
        if (refused = svg_bytes_problem(bytes); !refused.empty()) return;
    std::optional<std::string> read = read_file(file);
    if (!read) {
        refused = "cannot read " + file;
        return;
    }
    text = std::move(*read);
    if (refused = svg_problem(text, key.size); !refused.empty()) return;
    SvgRoot& r = root;
    if (!parse_svg_root(text, r) || !r.has_view || !r.has_size) return;
    // Only when the size and the view agree in shape: then no alignment moves the picture.
    if (std::abs(r.width / r.height - r.view[2] / r.view[3]) > 1e-4f * (r.width / r.height)) return;
    auto side = static_cast<float>(key.size);
    float scale = std::min(side / r.width, side / r.height);
    width = std::clamp(static_cast<int>(std::ceil(std::min(r.width * scale, side) - 1e-3f)), 1, key.size);
    height = std::clamp(static_cast<int>(std::ceil(std::min(r.height * scale, side) - 1e-3f)), 1, key.size);
    int pixels = width * height;
    if (plan.most < 2 || pixels < plan.from_pixels) return;
    int wanted = plan.band_pixels > 0 ? (pixels + plan.band_pixels - 1) / plan.band_pixels : plan.most;
    int cut = std::clamp(std::min(wanted, height / plan.min_rows), 1, plan.most);
    if (cut == 1) return;
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) bands = cut;
}

PictureJob::Made PictureJob::make(int band) const {
    Made m;
    if (!refused.empty()) {
        m.error = refused;
        return m;
    }
    if (bands == 1) {
        m.whole = key.size == 0 ? load_png(file) : svg_from_text(text, key.size, key.size);
        m.ok = m.whole != nullptr;
        if (!m.ok) m.error = SDL_GetError();
        return m;
    }
    // The band's rows, as an SVG whose view is just that strip, one pixel to the unit.
    int r0 = height * band / bands, r1 = height * (band + 1) / bands;
    const float* v = root.view;
    double per_pixel = static_cast<double>(v[2]) / width;
    std::string tag = "<svg" + root.other + " viewBox=\"" + number(v[0]) + " " +
                      number(v[1] + r0 * per_pixel) + " " + number(v[2]) + " " +
                      number((r1 - r0) * per_pixel) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(r1 - r0) + "\">";
    SDL_Surface* part = svg_from_text(text.substr(0, root.begin) + tag + text.substr(root.end), 0, 0);
    if (part && part->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(part, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(part);
        part = converted;
    }
    if (!part) {
        m.error = SDL_GetError();
        return m;
    }
    int rows = std::min(part->h, r1 - r0);
    auto bytes = static_cast<std::size_t>(std::min(part->w, width)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<Uint8*>(surface->pixels) + (r0 + y) * surface->pitch,
                    static_cast<const Uint8*>(part->pixels) + y * part->pitch, bytes);
    SDL_FreeSurface(part);
    m.ok = true;
    return m;
}

bool PictureJob::record(Made m) {
    if (!m.ok && error.empty()) error = m.error.empty() ? "no picture" : m.error;
    if (bands == 1) surface = m.whole;
    if (--left_ > 0) return false;
    if (!error.empty() && surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    return true;
}

SDL_Surface* PictureJob::hand_over(std::string& why) {
    why = error;
    SDL_Surface* s = surface;
    surface = nullptr;
    return s;
}

std::unique_ptr<PictureMaker> PictureMaker::make(std::string assets, int workers) {
#ifdef __GLIBC__
    // Pictures and bands are large and short-lived, and may be made on several threads. glibc
    // would raise its mmap threshold after the first one is freed and keep the next ones in
    // per-thread heaps that hold on to their pages (about 15% more peak memory); a fixed threshold
    // keeps every large block mapped on its own and handed back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    return make_build_maker(std::move(assets), workers);
}

} // namespace engine
