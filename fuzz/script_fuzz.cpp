// Any bytes as a script: the parser never fails, and what it would echo to the terminal holds no
// control characters.
#include "app/script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check_printable(const std::string& s) {
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    app::Script script = app::parse_script(text);
    int last = 0;
    for (const auto& e : script.errors) {
        if (e.line <= last) __builtin_trap(); // one error a line, in order
        last = e.line;
        check_printable(e.why);
    }
    for (const auto& c : script.commands)
        check_printable(app::printable(c.text));
    return 0;
}
