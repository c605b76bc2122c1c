// The main menu "main": the Play control, the music switch, the outside links and the parents'
// gate in front of them.
//
// play_and_buttons sits on the Play control. A press plays its sound and loads "doll selection"
// at once; 0.8 seconds after the menu opens it plays `play_button_move`. It also answers the
// music switch (`sound_on`, `sound_off`) and the two store links (`rate_us`, `more_game`), which
// the scene data binds to MessageControls, so no code calls them. privacy_policy is the privacy
// control itself. The music switch is remembered nowhere: every visit starts as the data says.
//
// parents_gate keeps the links away from small hands: the panel that holds them opens only after
// the parents' button is held for `hold_seconds`, while a ring grows over it. The hold counts the
// clock on the wall, not game time, so a slow device does not make it longer. Releasing or
// sliding off early cancels. It does not touch the links themselves, which open their address
// every time.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game::scene_flow {

class play_and_buttons : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<play_and_buttons>& info);

    engine::Object* sound_on_button = nullptr;           // "sound_on_button": shown while the music plays
    engine::Object* sound_off_button = nullptr;          // "sound_off_button": shown while it is off
    engine::AudioSource* button_clicked_sound = nullptr; // "button_clicked_sound": the store links' click
    engine::AudioSource* bg_sound = nullptr;             // "bg_sound": the background music
    engine::AudioSource* main_button_sound = nullptr;    // "main_button_sound": the Play press
    engine::AudioSource* play_button_move = nullptr;     // "play_button_move": played 0.8 s after opening

    void scene_start() override;
    void pointer_down(const engine::Pointer& p) override;

    engine::Sequence playmove();

    void sound_on();
    void sound_off();
    void rate_us();
    void more_game();
};

class privacy_policy : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<privacy_policy>& info);

    engine::AudioSource* button_clicked_sound = nullptr; // "button_clicked_sound"

    void pointer_down(const engine::Pointer& p) override;
};

class parents_gate : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<parents_gate>& info);

    engine::Object* panel = nullptr;            // "panel": the hidden panel with the links
    engine::Object* ring = nullptr;             // "ring": grows over the button while it is held
    float hold_seconds = 3;                     // "hold_seconds": real seconds to hold
    float ring_start_scale = 1.0f;              // "ring_start_scale": the ring's scale at the press
    float ring_end_scale = 1.8f;                // "ring_end_scale": its scale when the panel opens
    engine::AudioSource* open_sound = nullptr;  // "open_sound": played when the panel opens
    engine::AudioSource* close_sound = nullptr; // "close_sound": played when it is closed

    void scene_start() override;
    void update() override;
    void pointer_down(const engine::Pointer& p) override;
    void pointer_drag(const engine::Pointer& p) override;
    void pointer_up(const engine::Pointer& p) override;

    // Hides the panel (its close control sends this).
    void close_panel();

    bool holding() const { return holding_; }

  private:
    void cancel();
    void show_ring(float scale);

    bool holding_ = false;
    int holding_pointer_ = 0;
    double pressed_at_ = 0;
};

} // namespace game::scene_flow
