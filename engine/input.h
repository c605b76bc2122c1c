// Input as the game reads it: the touch list, the mouse, and the events they are built from.
//
// Backends turn their platform events into InputEvents (window pixels, origin top left); once per
// frame Input::apply folds them into the state below. A press and a release of the same pointer
// that arrive in one frame are split over two frames, so that every press is seen as held for at
// least one frame, and a release is never seen after a press that came later. A touch never
// also counts as a mouse press: backends drop the mouse events that platforms make out of touches.
#pragma once

#include "engine/math.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

enum class TouchPhase { began, moved, stationary, ended, cancelled };

struct Touch {
    int finger_id = 0;
    TouchPhase phase = TouchPhase::began;
    Vec2 position;
};

struct InputEvent {
    enum class Kind { mouse_down, mouse_up, mouse_move, finger_down, finger_move, finger_up, finger_cancel };
    Kind kind = Kind::mouse_move;
    std::int64_t finger = 0; // the platform's finger id (finger events only)
    Vec2 position;
};

class Input {
  public:
    // Fingers tracked at once: Android reports at most 16 pointers, iOS fewer. More fingers down
    // together are ignored until some lift.
    static constexpr std::size_t max_fingers = 16;

    // Folds this frame's events into the state; events that must wait a frame are kept.
    void apply(const std::vector<InputEvent>& events);

    const std::vector<Touch>& touches() const { return touches_; }
    // Whether the platform reports multi-touch as enabled (on by default, as on phones).
    bool multi_touch() const { return multi_touch_; }
    void set_multi_touch(bool on) { multi_touch_ = on; }

    bool mouse_went_down() const { return mouse_went_down_; }
    bool mouse_held() const { return mouse_held_; }
    bool mouse_went_up() const { return mouse_went_up_; }
    Vec2 mouse_position() const { return mouse_position_; }

    // Lets go of every held pointer at the next apply: fingers come out cancelled, a held mouse
    // button as released, each where it was last seen. For a pause, during which releases may be
    // lost; the next apply's own mouse events wait a frame so the release comes first.
    void cancel_pointers() { cancel_pending_ = true; }

    // True once, at the first apply() that ignored a finger over max_fingers.
    bool take_finger_overflow() {
        bool first = overflowed_ && !overflow_told_;
        overflow_told_ = overflow_told_ || overflowed_;
        return first;
    }

    // Drops every pointer (a scene change keeps held pointers, so this is for tests).
    void reset();

  private:
    struct Finger {
        std::int64_t platform_id;
        int id;
        Vec2 position;
        TouchPhase phase;
        bool moved = false;
    };
    std::vector<Touch> touches_;
    std::vector<Finger> fingers_;
    std::vector<InputEvent> held_back_;
    bool multi_touch_ = true;
    bool cancel_pending_ = false;
    bool overflowed_ = false;
    bool overflow_told_ = false;
    bool mouse_went_down_ = false;
    bool mouse_held_ = false;
    bool mouse_went_up_ = false;
    Vec2 mouse_position_;
};

} // namespace engine
