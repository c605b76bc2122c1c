#include "engine/quoted.h"

namespace engine {

namespace {

// The cut point, moved back off UTF-8 continuation bytes so no character is split.
std::size_t cut_point(std::string_view text) {
    std::size_t at = max_quoted_bytes;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
        --at;
    return at;
}

} // namespace

std::string cut(std::string_view text) {
    if (text.size() <= max_quoted_bytes) return std::string(text);
    return std::string(text.substr(0, cut_point(text))) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string quoted_name(std::string_view text) {
    if (text.size() <= max_quoted_bytes) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, cut_point(text))) + "...\" (" + std::to_string(text.size()) +
           " bytes)";
}

} // namespace engine
