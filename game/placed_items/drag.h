// Drag: lets the player move an object of the room with a finger or the mouse.
//
// While the pointer that went down on the object is held, the object follows it, keeping the
// grabbed point under the pointer. On release an object whose `is_allowed_to_return` is set hops
// back to where it was picked up, with its box collider off until it lands, so it cannot be
// grabbed in the air. Three notifications (down, move, up) let other components listen in.
//
// The object follows the first pointer that went down on it until that pointer lifts; other
// pointers on it meanwhile do nothing (a second finger would otherwise take it over, and the hop
// back would land where the second finger found it). With a `room_area` set, every drag step
// ends by keeping the object inside that area, and the hop back lands inside it too. Let go where
// the area lets nothing rest (behind the doll), it hops aside, clear of it.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
class BoxCollider;
}

namespace game::placed_items {

class room_area;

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
    room_area* room = nullptr;        // "room_area": where the object may stand; none: anywhere

    Notification ActionDownEvent;
    Notification ActionMoveEvent;
    Notification ActionUpEvent;

    // Raises the move notification.
    void _rem_event_function();

    void pointer_down(const engine::Pointer& pointer) override;
    void pointer_drag(const engine::Pointer& pointer) override;
    void pointer_up(const engine::Pointer& pointer) override;
    void on_disable() override;

    // Whether the object is on its hop back, with its collider switched off until it lands.
    bool returning() const { return returning_; }
    // Whether a pointer holds the object.
    bool held() const { return holder_.has_value(); }

  private:
    // Jumps to `target` with the collider off until it lands.
    void hop(engine::BoxCollider& box, engine::Vec3 target, float height, double seconds);
    void landed();
    bool returning_ = false;
    std::optional<int> holder_; // the pointer that took the object
};

} // namespace game::placed_items
