// Obj_Movement: a decorative motion that scene data configures on an object.
//
// When the component first becomes active in a running scene it waits `waitTime` game seconds,
// issues one tween request for its own object (a move, a turn to an angle, a turn by some full
// turns, or a change of scale) and is done; the tweening module runs the motion from then on.
// Curves and loop kinds go to the tweening module by the names of this component's enumeration
// values, never by number. Nothing per frame, no handlers.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/sequence.h"

#include <span>
#include <string_view>

namespace game::placed_items {

enum class TransForm { move, rotateTo, rotateBy, scale };
enum class looptype { loop, pingPong, none };
enum class easetype { easeInBack, easeInOutBack, linear };

std::span<const std::string_view> enum_names(TransForm);
std::span<const std::string_view> enum_names(looptype);
std::span<const std::string_view> enum_names(easetype);

class Obj_Movement : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<Obj_Movement>& info);

    float x = 0;                        // "x": target x of a move (units)
    float y = 0;                        // "y": target y of a move (units)
    float z = 0;                        // "z": angle of a turn to (degrees), or full turns of a turn by
    float time = 0;                     // "time": seconds; for a turn by, the speed in degrees per second
    float delay = 0;                    // "delay": seconds before the first run and before every repeat
    float waitTime = 0;                 // "waitTime": game seconds from the start to the request
    engine::Vec3 f_scale;               // "f_scale": target local scale of a change of scale
    bool islocal = false;               // "islocal": a move in the parent's space rather than world space
    looptype LoopType = looptype::loop; // "LoopType"
    easetype EaseType = easetype::easeInBack; // "EaseType"
    TransForm transforms = TransForm::move;   // "transforms": the kind of motion

    void scene_start() override;

  private:
    engine::Sequence start_motion();
};

} // namespace game::placed_items
