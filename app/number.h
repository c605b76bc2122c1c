// Strict decimal numbers from text, the one place the program turns words into doubles.
#pragma once

#include <string_view>

namespace app {

// The whole of `text` as a finite decimal number ("12", "-0.5", ".25", "1e-3"); false for
// anything else: empty text, spaces, a leading '+', hexadecimal, inf and nan, trailing
// characters, values out of range. (The browser's C++ library has no floating-point
// std::from_chars, so this parses with strtod after refusing what from_chars would refuse.)
bool parse_number(std::string_view text, double& out);

} // namespace app
