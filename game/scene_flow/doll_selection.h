// The doll choice: the five doll controls of "doll selection" and the doll display of
// "playing scene".
//
// The five controls select_doll_1 ... select_doll_5 share DollControl. A press enlarges the doll
// and plays its sound; the release of that pointer, wherever it happens, shrinks it back to 1 and
// starts scene_load, which on a later frame requests "playing scene" and then writes the five
// chosen-doll flags in one step. Each flag is a public static of its own class and lives as long
// as the process; nothing else writes them, so a reload of the playing scene shows the same doll.
//
// appear_dolls_in_playing_scene shows, when its scene starts, the figure of every flag that is
// set. It only ever activates: the figures start inactive in the scene data.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game::scene_flow {

// Scale of a doll while it is held down.
inline constexpr float doll_pressed_scale = 1.036452f;

// Writes all five chosen-doll flags: doll k true, the four others false.
void choose_doll(int k);

template <int K> class DollControl : public engine::Component {
  public:
    engine::AudioSource* button_clicked_sound = nullptr; // "button_clicked_sound": played on the press

    void pointer_down(const engine::Pointer& p) override;
    void pointer_up(const engine::Pointer& p) override;
    engine::Sequence scene_load();

  protected:
    template <class T> static void describe_doll(engine::ComponentInfo<T>& info) {
        info.template field<engine::AudioSource*>("button_clicked_sound", &T::button_clicked_sound);
    }

  private:
    void scale_to(float s);
};

class select_doll_1 : public DollControl<1> {
  public:
    static void describe(engine::ComponentInfo<select_doll_1>& info) { describe_doll(info); }
    static inline bool clicked_on_doll_1 = false;
};
class select_doll_2 : public DollControl<2> {
  public:
    static void describe(engine::ComponentInfo<select_doll_2>& info) { describe_doll(info); }
    static inline bool clicked_on_doll_2 = false;
};
class select_doll_3 : public DollControl<3> {
  public:
    static void describe(engine::ComponentInfo<select_doll_3>& info) { describe_doll(info); }
    static inline bool clicked_on_doll_3 = false;
};
class select_doll_4 : public DollControl<4> {
  public:
    static void describe(engine::ComponentInfo<select_doll_4>& info) { describe_doll(info); }
    static inline bool clicked_on_doll_4 = false;
};
class select_doll_5 : public DollControl<5> {
  public:
    static void describe(engine::ComponentInfo<select_doll_5>& info) { describe_doll(info); }
    static inline bool clicked_on_doll_5 = false;
};

class appear_dolls_in_playing_scene : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<appear_dolls_in_playing_scene>& info);

    engine::Object* doll1 = nullptr; // "doll1" ... "doll5": the figures, in the order of the controls
    engine::Object* doll2 = nullptr;
    engine::Object* doll3 = nullptr;
    engine::Object* doll4 = nullptr;
    engine::Object* doll5 = nullptr;

    void scene_start() override;
};

} // namespace game::scene_flow
