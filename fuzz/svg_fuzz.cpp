// Any bytes as an SVG's text through the picture code's reading of its root tag, which decides
// a picture's size and whether it is made in bands. The reading never fails, what it finds lies
// inside the tag, its numbers are positive, and a band's tag built from them (the root tag with a
// new viewBox, width and height) reads back the same.
#include "engine/sdl/pictures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

void check(bool holds) {
    if (!holds) __builtin_trap();
}

void check_numbers(const engine::SvgRoot& r) {
    if (r.has_view) {
        for (float v : r.view)
            check(std::isfinite(v));
        check(r.view[2] > 0 && r.view[3] > 0);
    }
    if (r.has_size) check(std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0 && r.height > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::SvgRoot root;
    if (!engine::parse_svg_root(text, root)) return 0;
    check(root.begin < root.end && root.end <= text.size());
    check(text.compare(root.begin, 4, "<svg") == 0 && text[root.end - 1] == '>');
    check_numbers(root);
    if (!root.has_view || !root.has_size) return 0;

    const float* v = root.view;
    std::string tag = "<svg" + root.other + " viewBox=\"" + number(v[0]) + " " + number(v[1]) + " " +
                      number(v[2]) + " " + number(v[3]) + "\" width=\"" + number(root.width) +
                      "\" height=\"" + number(root.height) + "\">";
    std::string band = text.substr(0, root.begin) + tag + text.substr(root.end);
    engine::SvgRoot again;
    check(engine::parse_svg_root(band, again));
    check(again.begin == root.begin && again.end == root.begin + tag.size() && again.other == root.other);
    check(again.has_view && again.has_size && again.width == root.width && again.height == root.height);
    for (int i = 0; i < 4; ++i)
        check(again.view[i] == v[i]);
    return 0;
}
