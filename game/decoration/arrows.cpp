/*
 * Turns one requested view into sixteen switches: eight button kinds in a fixed order, and for
 * each kind the next arrow before the back arrow. The calls share no state, so a fault partway
 * leaves the kinds already walked in their new setting and the rest in their old one.
 */
#include "game/decoration/arrows.h"

#include "engine/fault.h"
#include "engine/object.h"
#include "game/touch_button/touch_button.h"

namespace game::decoration {

namespace {

namespace tb = game::touch_button;

// An arrow without a button of the kind is a missing reference: the switch stops there.
template <class Kind> void set_both(engine::Object* next, engine::Object* back, bool on) {
    // A fault here leaves the back arrow untouched for this kind.
    if (!tb::set_kind_enabled<Kind>(engine::need(next, "next_button"), on))
        throw engine::Fault("missing a button of one of the eight kinds on next_button");
    if (!tb::set_kind_enabled<Kind>(engine::need(back, "back_button"), on))
        throw engine::Fault("missing a button of one of the eight kinds on back_button");
}

} // namespace

// For View::kitchen the grid kind goes off, the kitchen kind on and the other six off. A new view
// needs its own line here.
void switch_arrows(engine::Object* next, engine::Object* back, View shown) {
    set_both<tb::main_grid_scroll_TouchButton>(next, back, shown == View::grid);
    set_both<tb::Kitchen_items_buttons_TouchButton1>(next, back, shown == View::kitchen);
    set_both<tb::Washroom_items_buttons_TouchButton>(next, back, shown == View::washroom);
    set_both<tb::Furniture_items_buttons_TouchButton2>(next, back, shown == View::furniture);
    set_both<tb::Decoration_items_buttons_TouchButton>(next, back, shown == View::decoration);
    set_both<tb::Classroom_items_buttons_TouchButton>(next, back, shown == View::classroom);
    set_both<tb::Room_texture_items_buttons_TouchButton>(next, back, shown == View::room_texture);
    set_both<tb::Floor_texture_buttons_TouchButton>(next, back, shown == View::floor_texture);
}

} // namespace game::decoration
