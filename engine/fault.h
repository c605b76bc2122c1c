// Runtime faults of game code.
//
// A component that meets a missing reference throws Fault (usually through need()); the frame loop
// catches it where it called the component, writes one line to the debug log and goes on. So a
// handler or timed sequence stops at the failing step and the steps before it stay done.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class Fault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Returns p, or throws Fault naming `what` when p is null.
template <class T> T& need(T* p, const char* what) {
    if (!p) throw Fault(std::string("missing ") + what);
    return *p;
}

} // namespace engine
