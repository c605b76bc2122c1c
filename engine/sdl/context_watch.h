// The window's graphics context as the platform has it, chosen by CMake as one file:
// context_watch_webgl.cpp in the browser, whose WebGL context can be lost (iOS takes it from pages
// in the background) and is made to keep its frame, and context_watch_none.cpp where a context
// stays, and keeps its frame after a present only where its driver promises it (EGL's, asked).
#pragma once

#include <memory>

namespace engine {

class ContextWatch {
  public:
    virtual ~ContextWatch() = default;
    // Starts watching the window's context; again after every new renderer, which may drop the
    // listeners of the old one and has a surface of its own.
    virtual void watch() = 0;
    // The context is gone: nothing can be drawn until it is back.
    virtual bool lost() const = 0;
    // It came back: every GPU object went with it, so the window and its renderer are made again.
    virtual bool back() const = 0;
    // The window was made again: lost and back are cleared.
    virtual void remade() = 0;
    // Whether what was drawn into the window stays there from one frame to the next, so that a
    // frame need draw only what changed (composed_frame.h).
    virtual bool keeps_frame() const = 0;
};

std::unique_ptr<ContextWatch> make_context_watch();

} // namespace engine
