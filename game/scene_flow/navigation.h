// The back and reset controls, and the loading overlay of a scene.
//
// back_to_main, back_to_selection and item_reset act on the press, not on the release: they start
// scene_load (wait a few hundredths of a second of game time, then request their scene by name)
// and play their click. item_reset reloads "playing scene" by name, which clears the room.
//
// LoadingScreen keeps its `Loading` overlay as the scene data shows it for the first 2 seconds of
// the scene, then deactivates it. Leaving the scene earlier simply takes the overlay with it.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game::scene_flow {

// Where a navigation control leads and after how long.
struct ToMain {
    static constexpr double wait = 0.01;
    static constexpr const char* scene = "main";
};
struct ToSelection {
    static constexpr double wait = 0.01;
    static constexpr const char* scene = "doll selection";
};
struct ToPlayingScene {
    static constexpr double wait = 0.02;
    static constexpr const char* scene = "playing scene";
};

template <class Route> class NavigationControl : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<NavigationControl>& info) {
        info.field("button_clicked_sound", &NavigationControl::button_clicked_sound);
    }

    engine::AudioSource* button_clicked_sound = nullptr; // "button_clicked_sound": played on the press

    void pointer_down(const engine::Pointer& p) override;
    engine::Sequence scene_load();
};

using back_to_main = NavigationControl<ToMain>;
using back_to_selection = NavigationControl<ToSelection>;
using item_reset = NavigationControl<ToPlayingScene>;

class LoadingScreen : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<LoadingScreen>& info);

    engine::Object* Loading = nullptr; // "Loading": the overlay over the scene as it starts

    void scene_start() override;
    engine::Sequence waitTime();
};

} // namespace game::scene_flow
