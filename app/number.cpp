/*
 * Wraps strtod with checks before and after it, so that only a plain decimal number filling the
 * whole text is accepted.
 */
#include "app/number.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace app {

bool parse_number(std::string_view text, double& out) {
    std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
    // strtod would skip leading spaces and accept "+5", "inf" or "nan"; testing the first
    // character after any minus refuses them all.
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return false;
    if (digits.find_first_of("xX") != std::string_view::npos) return false;
    std::string copy(text); // strtod needs the terminating zero
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
    // out is written only on success.
    out = value;
    return true;
}

} // namespace app
