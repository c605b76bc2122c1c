// Drag: lets the player move an object of the room with a finger or the mouse.
//
// While the pointer that went down on the object is held, the object follows it, keeping the
// grabbed point under the pointer. On release an object whose `is_allowed_to_return` is set hops
// back to where it was picked up, with its box collider off until it lands, so it cannot be
// grabbed in the air. Three notifications (down, move, up) let other components listen in; the
// game itself adds no listener.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace game::placed_items {

// A list of callbacks without arguments, called in the order they were added. add() returns a
// token for remove(); a listener may add or remove listeners while the list is raised (the
// change applies from the next raise).
class Notification {
  public:
    using Token = std::uint64_t;
    Token add(std::function<void()> listener);
    void remove(Token token);
    void raise() const;
    bool empty() const { return listeners_.empty(); }

  private:
    std::vector<std::pair<Token, std::function<void()>>> listeners_;
    Token next_ = 1;
};

class Drag : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<Drag>& info);

    bool is_allowed_to_return = true; // "is_allowed_to_return": hop back on release
    engine::Vec3 old_position;        // "old_position": world position at the last pointer down
    engine::Vec3 screenPoint;         // "screenPoint": only z is read, the depth in front of the main camera
    engine::Vec3 offset;              // "offset": object minus pointer world point at the last pointer down

    Notification ActionDownEvent;
    Notification ActionMoveEvent;
    Notification ActionUpEvent;

    // Raises the move notification.
    void _rem_event_function();

    void pointer_down(const engine::Pointer& pointer) override;
    void pointer_drag(const engine::Pointer& pointer) override;
    void pointer_up(const engine::Pointer& pointer) override;

    // Whether the object is on its hop back, with its collider switched off until it lands.
    bool returning() const { return returning_; }

  private:
    void landed();
    bool returning_ = false;
};

} // namespace game::placed_items
