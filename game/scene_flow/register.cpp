/*
 * Ties the scene flow's component types to the names the registry holds them under.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/scene_flow/doll_selection.h"
#include "game/scene_flow/loading_dot.h"
#include "game/scene_flow/main_menu.h"
#include "game/scene_flow/navigation.h"
#include "game/scene_flow/portrait_hint.h"

namespace game::scene_flow {

// The names are plain strings, so renaming a class doesn't change its registered name; a new
// component type needs its own line here.
void register_types(engine::Registry& registry) {
    registry.add<loading_dot>("loading_dot");
    registry.add<play_and_buttons>("play_and_buttons");
    registry.add<privacy_policy>("privacy_policy");
    registry.add<parents_gate>("parents_gate");
    registry.add<select_doll_1>("select_doll_1");
    registry.add<select_doll_2>("select_doll_2");
    registry.add<select_doll_3>("select_doll_3");
    registry.add<select_doll_4>("select_doll_4");
    registry.add<select_doll_5>("select_doll_5");
    registry.add<appear_dolls_in_playing_scene>("appear_dolls_in_playing_scene");
    // These three are aliases of NavigationControl with different routes, which makes them
    // separate types that can each have a name.
    registry.add<back_to_main>("back_to_main");
    registry.add<back_to_selection>("back_to_selection");
    registry.add<item_reset>("item_reset");
    registry.add<LoadingScreen>("LoadingScreen");
    registry.add<portrait_hint>("portrait_hint");
}

} // namespace game::scene_flow
