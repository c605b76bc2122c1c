// Runs a function when it goes out of scope. Kept in a timed sequence's frame, it runs when the
// sequence ends, also when it is cut off (its object hidden or destroyed, the scene ending), so a
// sequence can leave its object as it found it.
#pragma once

#include <utility>

namespace engine {

template <class F> class OnExit {
  public:
    explicit OnExit(F f) : f_(std::move(f)) {}
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    ~OnExit() { f_(); }

  private:
    F f_;
};

} // namespace engine
