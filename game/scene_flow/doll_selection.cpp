/*
 * Carries the chosen doll over a scene change in static flags: the control's release leads to
 * choose_doll, and the display reads the flags when its scene starts.
 */
#include "game/scene_flow/doll_selection.h"

#include "engine/audio.h"
#include "engine/fault.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/scene_flow/click.h"

namespace game::scene_flow {

// Each flag is assigned, not just the chosen one, so an earlier choice is cleared: 3 leaves only
// the third true, and a number outside 1 to 5 leaves none.
void choose_doll(int k) {
    select_doll_1::clicked_on_doll_1 = k == 1;
    select_doll_2::clicked_on_doll_2 = k == 2;
    select_doll_3::clicked_on_doll_3 = k == 3;
    select_doll_4::clicked_on_doll_4 = k == 4;
    select_doll_5::clicked_on_doll_5 = k == 5;
}

template <int K> void DollControl<K>::pointer_down(const engine::Pointer&) {
    scale_to(doll_pressed_scale);
    play_click(engine::need(button_clicked_sound, "button_clicked_sound"));
}

template <int K> void DollControl<K>::pointer_up(const engine::Pointer&) {
    scale_to(1);
    start(scene_load());
}

template <int K> engine::Sequence DollControl<K>::scene_load() {
    co_await wait(engine::GameSeconds{0});
    world().load_scene("playing scene");
    // The load lands next frame, so the playing scene starts with these flags in place.
    choose_doll(K);
}

template <int K> void DollControl<K>::scale_to(float s) {
    engine::TweenSettings settings;
    // With time and delay at 0 the change of size is not spread over several frames.
    settings.time = 0;
    settings.delay = 0;
    settings.space = engine::Space::local;
    settings.ease = "linear";
    settings.on_complete = "";
    settings.on_complete_target = &object();
    world().tweens().scale_to(object(), {s, s, s}, settings);
}

// The template's members are defined in this source file, so each number used elsewhere needs its
// instantiation here, or the program does not link.
template class DollControl<1>;
template class DollControl<2>;
template class DollControl<3>;
template class DollControl<4>;
template class DollControl<5>;

void appear_dolls_in_playing_scene::describe(engine::ComponentInfo<appear_dolls_in_playing_scene>& info) {
    info.field("doll1", &appear_dolls_in_playing_scene::doll1)
        .field("doll2", &appear_dolls_in_playing_scene::doll2)
        .field("doll3", &appear_dolls_in_playing_scene::doll3)
        .field("doll4", &appear_dolls_in_playing_scene::doll4)
        .field("doll5", &appear_dolls_in_playing_scene::doll5);
}

// A figure's reference is needed only when its flag is set. Before any choice has been made, no
// figure is activated.
void appear_dolls_in_playing_scene::scene_start() {
    if (select_doll_1::clicked_on_doll_1) engine::need(doll1, "doll1").set_active(true);
    if (select_doll_2::clicked_on_doll_2) engine::need(doll2, "doll2").set_active(true);
    if (select_doll_3::clicked_on_doll_3) engine::need(doll3, "doll3").set_active(true);
    if (select_doll_4::clicked_on_doll_4) engine::need(doll4, "doll4").set_active(true);
    if (select_doll_5::clicked_on_doll_5) engine::need(doll5, "doll5").set_active(true);
}

} // namespace game::scene_flow
