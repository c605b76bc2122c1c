/*
 * Runs the short waits of scene flow as sequences: one between a navigation press and its scene
 * load, the other before the loading overlay is hidden.
 */
#include "game/scene_flow/navigation.h"

#include "engine/audio.h"
#include "engine/fault.h"
#include "engine/world.h"
#include "game/scene_flow/click.h"

namespace game::scene_flow {

template <class Route> void NavigationControl<Route>::pointer_down(const engine::Pointer&) {
    start(scene_load());
    play_click(engine::need(button_clicked_sound, "button_clicked_sound"));
}

template <class Route> engine::Sequence NavigationControl<Route>::scene_load() {
    co_await wait(engine::GameSeconds{Route::wait});
    world().load_scene(Route::scene);
}

// pointer_down and scene_load are defined in this file, not in the header, so each route needs its
// instantiation here; a new route without one would fail to link.
template class NavigationControl<ToMain>;
template class NavigationControl<ToSelection>;
template class NavigationControl<ToPlayingScene>;

void LoadingScreen::describe(engine::ComponentInfo<LoadingScreen>& info) {
    info.field("Loading", &LoadingScreen::Loading);
}

void LoadingScreen::scene_start() {
    start(waitTime());
}

engine::Sequence LoadingScreen::waitTime() {
    co_await wait(engine::GameSeconds{1});
    co_await wait(engine::GameSeconds{1});
    engine::need(Loading, "Loading").set_active(false);
}

} // namespace game::scene_flow
