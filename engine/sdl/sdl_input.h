// The SDL backend's input: SDL's events turned into the game's, and the game's pushed back as SDL
// events for scripts. Mouse copies of touches are dropped; finger positions are scaled to window
// pixels; a touch cancel is an event of our own.
#pragma once

#include "engine/input.h"
#include "engine/sdl/log_queue.h"
#include "engine/sdl/sdl_window.h"

#include <SDL.h>

#include <cstddef>
#include <string>

namespace engine {

class SdlInput {
  public:
    // Registers the touch cancel's event with SDL, which has started.
    SdlInput(const SdlWindow& window, LogQueue& log);

    // Turns one SDL event into input; false for events the game does not see.
    bool translate(const SDL_Event& ev, InputEvent& out) const;
    // Pushes `e` onto SDL's queue, built as the platform would build it.
    void inject(const InputEvent& e);
    // Says how many injected events SDL refused since the last call, if any.
    void report_not_queued();

  private:
    const SdlWindow& window_;
    LogQueue& log_;
    Uint32 cancel_event_ = 0;
    std::size_t not_queued_ = 0; // injected events SDL refused since the last report
    std::string not_queued_why_;
};

} // namespace engine
