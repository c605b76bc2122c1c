// Whether this build runs under a leak checker (AddressSanitizer's): code that leaves memory to
// the system at exit, or that holds memory a library never frees, asks here.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DOLLROOM_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOLLROOM_LEAK_CHECKER 1
#endif
#endif

namespace engine {

#ifdef DOLLROOM_LEAK_CHECKER
inline constexpr bool leak_checked = true;
#else
inline constexpr bool leak_checked = false;
#endif

} // namespace engine
