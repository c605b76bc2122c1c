/*
 * Runs the controls of the menu: the scene change, the music switch, the outside links and a
 * press-and-hold gate. The menu and link handlers act at once, while the gate works across frames:
 * pointer_down records the finger and the time, update measures the hold and opens the panel, and
 * a drag off the button or a release ends it early. Each way out of a hold goes through cancel(),
 * so the ring goes whenever holding_ is cleared. References passed through need() are required;
 * the ring and the gate's two sounds are optional and tested for null.
 */
#include "game/scene_flow/main_menu.h"

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/fault.h"
#include "engine/world.h"
#include "game/platform/settings.h"
#include "game/scene_flow/click.h"

#include <algorithm>
#include <limits>

namespace game::scene_flow {

using engine::need;

void play_and_buttons::describe(engine::ComponentInfo<play_and_buttons>& info) {
    info.field("sound_on_button", &play_and_buttons::sound_on_button)
        .field("sound_off_button", &play_and_buttons::sound_off_button)
        .field("button_clicked_sound", &play_and_buttons::button_clicked_sound)
        .field("bg_sound", &play_and_buttons::bg_sound)
        .field("main_button_sound", &play_and_buttons::main_button_sound)
        .field("play_button_move", &play_and_buttons::play_button_move)
        .handler("sound_on", &play_and_buttons::sound_on)
        .handler("sound_off", &play_and_buttons::sound_off)
        .handler("rate_us", &play_and_buttons::rate_us)
        .handler("more_game", &play_and_buttons::more_game);
}

void play_and_buttons::scene_start() {
    start(playmove());
}

// Runs as a sequence, so scene_start does not wait for it. The delay counts game time, unlike the
// hold in parents_gate.
engine::Sequence play_and_buttons::playmove() {
    co_await wait(engine::GameSeconds{0.8});
    need(play_button_move, "play_button_move").play();
}

void play_and_buttons::pointer_down(const engine::Pointer&) {
    play_click(need(main_button_sound, "main_button_sound"));
    world().load_scene("doll selection");
}

// Sets both buttons outright instead of toggling them, as sound_off does, so a repeated call
// leaves the same one shown.
void play_and_buttons::sound_on() {
    need(sound_on_button, "sound_on_button").set_active(true);
    need(sound_off_button, "sound_off_button").set_active(false);
    need(bg_sound, "bg_sound").play();
    world().log("sound on hogya hy");
}

void play_and_buttons::sound_off() {
    need(sound_on_button, "sound_on_button").set_active(false);
    need(sound_off_button, "sound_off_button").set_active(true);
    world().log("sound off hogya hy");
    need(bg_sound, "bg_sound").pause();
}

// Whether the address opened is not looked at: the click and the log line come either way.
void play_and_buttons::rate_us() {
    world().open_url(settings::rate_us_url);
    world().log("rate us");
    need(button_clicked_sound, "button_clicked_sound").play();
}

void play_and_buttons::more_game() {
    world().open_url(settings::more_game_url);
    need(button_clicked_sound, "button_clicked_sound").play();
    world().log("more game");
}

void privacy_policy::describe(engine::ComponentInfo<privacy_policy>& info) {
    info.field("button_clicked_sound", &privacy_policy::button_clicked_sound);
}

void privacy_policy::pointer_down(const engine::Pointer&) {
    need(button_clicked_sound, "button_clicked_sound").play();
    world().log("privacy button");
    world().open_url(settings::privacy_policy_url);
}

void parents_gate::describe(engine::ComponentInfo<parents_gate>& info) {
    info.field("panel", &parents_gate::panel)
        .field("ring", &parents_gate::ring)
        .field("hold_seconds", &parents_gate::hold_seconds)
        .field("ring_start_scale", &parents_gate::ring_start_scale)
        .field("ring_end_scale", &parents_gate::ring_end_scale)
        .field("open_sound", &parents_gate::open_sound)
        .field("close_sound", &parents_gate::close_sound)
        .handler("close_panel", &parents_gate::close_panel);
}

void parents_gate::scene_start() {
    if (ring) ring->set_active(false);
}

void parents_gate::pointer_down(const engine::Pointer& p) {
    if (holding_) return; // a second finger neither restarts nor shortens the hold
    holding_ = true;
    holding_pointer_ = p.id;
    pressed_at_ = world().real_time();
    show_ring(ring_start_scale);
}

void parents_gate::update() {
    if (!holding_) return;
    double elapsed = world().real_time() - pressed_at_;
    // Share of the hold that is done, capped at 1 so a late frame cannot overshoot ring_end_scale.
    // With the defaults, 1.5 of 3 seconds gives 0.5 and a ring scale of 1.0 + 0.8 * 0.5 = 1.4. A
    // hold_seconds of 0 skips the division and opens the panel on the first update.
    float t = hold_seconds > 0 ? static_cast<float>(std::min(1.0, elapsed / hold_seconds)) : 1.0f;
    show_ring(ring_start_scale + (ring_end_scale - ring_start_scale) * t);
    if (elapsed < hold_seconds) return;
    // Ends the hold before opening, so the next update returns early and the panel and its sound
    // are triggered once per hold.
    cancel();
    need(panel, "panel").set_active(true);
    if (open_sound) open_sound->play();
}

void parents_gate::pointer_drag(const engine::Pointer& p) {
    if (!holding_ || p.id != holding_pointer_) return;
    // Sliding off the button counts as letting go.
    engine::Camera* cam = world().main_camera();
    // Without a camera the finger cannot be placed, so the hold goes on.
    if (!cam) return;
    if (world().target_at(p.position, *cam) != &object()) cancel();
}

void parents_gate::pointer_up(const engine::Pointer& p) {
    // After the panel has opened, the release still matches the stored id; cancel() then only
    // repeats what is already done.
    if (p.id == holding_pointer_) cancel();
}

void parents_gate::close_panel() {
    need(panel, "panel").set_active(false);
    if (close_sound) close_sound->play();
}

void parents_gate::cancel() {
    holding_ = false;
    if (ring) ring->set_active(false);
}

void parents_gate::show_ring(float scale) {
    if (!ring) return;
    // Scaled before it is shown, so the ring does not appear at the size the last hold left.
    ring->set_local_scale({scale, scale, 1});
    ring->set_active(true);
}

} // namespace game::scene_flow
