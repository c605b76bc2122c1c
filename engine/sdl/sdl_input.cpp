// The input of the SDL backend (sdl_input.h).
#include "engine/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// The touch device that scripted finger events claim to come from.
constexpr SDL_TouchID script_touch = 0x444f4c4c;

} // namespace

SdlInput::SdlInput(const SdlWindow& window, LogQueue& log) : window_(window), log_(log) {
    cancel_event_ = SDL_RegisterEvents(1);
    // SDL_RegisterEvents returns (Uint32)-1 when it has no event number left to give. That becomes
    // 0, which here means there is no cancel event: translate() then matches none and inject()
    // drops cancels.
    if (cancel_event_ == static_cast<Uint32>(-1)) cancel_event_ = 0;
}

void SdlInput::report_not_queued() {
    if (not_queued_ == 0) return;
    log_.say("input: " + std::to_string(not_queued_) + " event(s) not queued: " + not_queued_why_);
    // Back to zero, so that the next refused event counts as a first one again and stores its own
    // reason.
    not_queued_ = 0;
}

// `out` is written only when the result is true, and then only in the fields its kind needs: mouse
// events leave `finger` as it was, so callers pass a fresh InputEvent.
bool SdlInput::translate(const SDL_Event& ev, InputEvent& out) const {
    Vec2 win = window_.size();
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL's mouse copies of touches: the finger events already tell the game.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
        out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::mouse_down : InputEvent::Kind::mouse_up;
        out.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
        return true;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
        out.kind = InputEvent::Kind::mouse_move;
        out.position = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out.kind = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::finger_down
                   : ev.type == SDL_FINGERUP ? InputEvent::Kind::finger_up
                                             : InputEvent::Kind::finger_move;
        out.finger = ev.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window: 0.25 across a window 1280 wide is
        // 320.
        out.position = {ev.tfinger.x * win.x, ev.tfinger.y * win.y};
        return true;
    default:
        // The number is handed out at run time, so it cannot be a case label and is compared here.
        if (cancel_event_ != 0 && ev.type == cancel_event_) {
            out.kind = InputEvent::Kind::finger_cancel;
            std::int64_t id = 0;
            // The finger's id travels in the bytes of the data1 pointer itself, which points at
            // nothing and must not be followed or freed.
            std::memcpy(&id, &ev.user.data1, std::min(sizeof id, sizeof ev.user.data1));
            out.finger = id;
            return true;
        }
        return false;
    }
}

void SdlInput::inject(const InputEvent& e) {
    SDL_Event ev;
    SDL_zero(ev);
    Vec2 win = window_.size();
    Uint32 window_id = SDL_GetWindowID(window_.window());
    // SDL's mouse events hold whole pixels, so 10.6 becomes 11. Finger events below use the
    // unrounded position.
    auto ix = static_cast<Sint32>(std::lround(e.position.x));
    auto iy = static_cast<Sint32>(std::lround(e.position.y));
    switch (e.kind) {
    case InputEvent::Kind::mouse_down:
    case InputEvent::Kind::mouse_up:
        ev.type = e.kind == InputEvent::Kind::mouse_down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = window_id;
        // Any value but SDL_TOUCH_MOUSEID, or translate() would drop the event as a copy of a
        // touch.
        ev.button.which = 0;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = e.kind == InputEvent::Kind::mouse_down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = ix;
        ev.button.y = iy;
        break;
    case InputEvent::Kind::mouse_move:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = window_id;
        ev.motion.which = 0;
        ev.motion.x = ix;
        ev.motion.y = iy;
        break;
    case InputEvent::Kind::finger_down:
    case InputEvent::Kind::finger_move:
    case InputEvent::Kind::finger_up:
        ev.type = e.kind == InputEvent::Kind::finger_down ? SDL_FINGERDOWN
                  : e.kind == InputEvent::Kind::finger_up ? SDL_FINGERUP
                                                          : SDL_FINGERMOTION;
        ev.tfinger.touchId = script_touch;
        ev.tfinger.fingerId = e.finger;
        // The reverse of translate()'s scaling: 320 in a window 1280 wide is pushed as 0.25. A
        // window without width gives 0 instead of a division by zero.
        ev.tfinger.x = win.x > 0 ? e.position.x / win.x : 0;
        ev.tfinger.y = win.y > 0 ? e.position.y / win.y : 0;
        ev.tfinger.pressure = e.kind == InputEvent::Kind::finger_up ? 0.0f : 1.0f;
        ev.tfinger.windowID = window_id;
        break;
    case InputEvent::Kind::finger_cancel:
        if (cancel_event_ == 0) return;
        ev.type = cancel_event_;
        ev.user.windowID = window_id;
        std::memcpy(&ev.user.data1, &e.finger, std::min(sizeof e.finger, sizeof ev.user.data1));
        break;
    }
    // A flood (SDL's queue holds 65535) is told once, at the next poll, with its count.
    if (SDL_PushEvent(&ev) < 0 && not_queued_++ == 0) not_queued_why_ = SDL_GetError();
}

} // namespace engine
