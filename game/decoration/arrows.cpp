#include "game/decoration/arrows.h"

#include "engine/fault.h"
#include "engine/object.h"
#include "game/categories.h"
#include "game/touch_button/touch_button.h"

namespace game::decoration {

namespace {

namespace tb = game::touch_button;

// An arrow without a button of the kind is a missing reference: the switch stops there.
template <class Kind> void set_both(engine::Object* next, engine::Object* back, bool on) {
    if (!tb::set_kind_enabled<Kind>(engine::need(next, "next_button"), on))
        throw engine::Fault("missing a button of one of the arrow kinds on next_button");
    if (!tb::set_kind_enabled<Kind>(engine::need(back, "back_button"), on))
        throw engine::Fault("missing a button of one of the arrow kinds on back_button");
}

} // namespace

void switch_arrows(engine::Object* next, engine::Object* back, View shown) {
    set_both<tb::main_grid_scroll_TouchButton>(next, back, shown == grid_view);
    for_each_category([&](auto k) { set_both<tb::StripTouchButton<k>>(next, back, shown == View{k}); });
}

} // namespace game::decoration
