// MessageControl: a control that scene data binds to a handler of another object.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <string>

namespace engine {

// A control bound to a handler: when a pointer goes down on its object's collider (`on_down`),
// or is released over it after going down on it (otherwise), it sends `message` to `target`,
// with `argument` when that is not 0.
class MessageControl : public Component {
  public:
    static void describe(ComponentInfo<MessageControl>& info);

    Object* target = nullptr;  // "target"
    std::string message;       // "message": a handler the target answers
    std::int32_t argument = 0; // "argument": 0 sends none
    bool on_down = false;      // "on_down"

    void pointer_down(const Pointer& p) override;
    void pointer_up(const Pointer& p) override;

  private:
    void fire();
};

} // namespace engine
