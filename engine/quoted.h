// Names, keys and paths from data or the command line, quoted for a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Longer text is cut to this many bytes in messages: a line stays readable whatever the data holds
// (a 15 MB object name would otherwise make a 15 MB line).
inline constexpr std::size_t max_quoted_bytes = 120;

// `text` cut to max_quoted_bytes at a character's start, with "..." and its whole length after it
// when it was cut.
std::string cut(std::string_view text);
// cut(text) in double quotes: "Room/Window", "nnnn..." (15728640 bytes).
std::string quoted_name(std::string_view text);

} // namespace engine
