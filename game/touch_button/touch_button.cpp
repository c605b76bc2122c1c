#include "game/touch_button/touch_button.h"

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/fault.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/on_exit.h"
#include "engine/sprite.h"
#include "engine/world.h"

#include <algorithm>

namespace game::touch_button {

namespace {

// Elapsed real time is compared at the precision of the designer's float setting, so that the
// rounding of a sum of frame steps doesn't add a frame (18 steps of 1/60 s make 0.3 s).
bool elapsed_less(double elapsed, float seconds) {
    return static_cast<float>(elapsed) < seconds;
}

} // namespace

void TouchButtonCore::UpdateSpriteIds() {
    auto id = [this](const std::string& name) -> std::int32_t {
        if (name.empty()) return -1;
        if (!sprite || !sprite->collection) return 0;
        return sprite->collection->id_of(name);
    };
    buttonDownSpriteId = id(buttonDownSprite);
    buttonUpSpriteId = id(buttonUpSprite);
    buttonPressedSpriteId = id(buttonPressedSprite);
}

void TouchButtonCore::PlaySound(const engine::AudioClip* clip) {
    if (!clip) return;
    if (auto* source = object().get<engine::AudioSource>()) source->play_one_shot(clip);
}

void TouchButtonCore::on_enable() {
    // Re-arms a button whose press sequence was cut off by a deactivation.
    buttonDown = false;
}

void TouchButtonCore::setup() {
    if (!viewCamera) {
        for (engine::Object* o = &object(); o && !viewCamera; o = o->parent())
            viewCamera = engine::World::camera_on(*o);
        if (!viewCamera) viewCamera = world().toolkit_camera();
        if (!viewCamera) viewCamera = world().main_camera();
    }

    sprite = object().get<engine::Sprite>();
    if (sprite) UpdateSpriteIds();

    if (!object().get<engine::BoxCollider>()) {
        auto& box = object().add<engine::BoxCollider>();
        box.fit_to_object();
        box.size.z = 0.2f;
    }

    if ((buttonDownSound || buttonPressedSound || buttonUpSound) && !object().get<engine::AudioSource>()) {
        auto& source = object().add<engine::AudioSource>();
        source.play_on_start = false;
    }
}

bool TouchButtonCore::on_button(engine::Vec2 position) const {
    // The world's one rule: the button is under the finger when a touch there would go to it, so
    // that whatever is drawn over it takes the touch instead, as it would take a pointer event.
    return world().takes_pointer(object(), position, *viewCamera);
}

void TouchButtonCore::update() {
    // One press holds an object at a time, whatever kinds it carries: a second sequence beside it
    // would send a second TouchDown and fight it over the scale. A press that slid off gives the
    // object up once it has shrunk back (it clears buttonDown then), and the next press takes over.
    // So does a press whose pointer has been let go (a quick tap, still shrinking back or holding
    // its pressed picture): it completes at once, and every tap of a quick run is answered.
    if (!viewCamera) return;
    const bool busy = buttonDown || holds();
    if (busy && !let_go()) return;
    const engine::Input& input = world().input();
    auto begin = [this, busy](int finger, engine::Vec2 at) {
        if (!busy && object_held(object())) return; // another kind's press has the object
        retire_slid_off_presses();
        taking_over_ = busy;
        press_from_ = at;
        start(coHandleButtonPress(finger));
    };
    if (input.multi_touch()) {
        // The count is read again after each touch.
        for (std::size_t i = 0; i < input.touches().size(); ++i) {
            const engine::Touch touch = input.touches()[i];
            if (touch.phase != engine::TouchPhase::began) continue;
            if (!on_button(touch.position)) continue;
            begin(touch.finger_id, touch.position);
            return;
        }
    }
    if (input.mouse_went_down() && on_button(input.mouse_position())) begin(-1, input.mouse_position());
}

bool TouchButtonCore::let_go() const {
    if (press_ == 0) return false;           // cut off: the next enabling frees the button
    if (handed_over_ == press_) return true; // its pointer presses nothing here any more
    const engine::Input& input = world().input();
    // The mouse goes down again only after it has come up.
    if (press_finger_ == -1) return !input.mouse_held() || input.mouse_went_down();
    // A finger: gone, lifting, or its id taken by a new touch.
    for (const engine::Touch& touch : input.touches())
        if (touch.finger_id == press_finger_)
            return touch.phase == engine::TouchPhase::ended || touch.phase == engine::TouchPhase::cancelled ||
                   touch.phase == engine::TouchPhase::began;
    return true;
}

std::optional<TouchButtonCore::PressPointer> TouchButtonCore::press_pointer() const {
    // Only while the press follows its pointer: a completed one that holds its pressed picture
    // has let it go, and the mouse or the finger id may already be pressing elsewhere.
    if (press_ == 0 || following_ != press_ || handed_over_ == press_) return std::nullopt;
    const engine::Input& input = world().input();
    if (press_finger_ == -1) {
        // A mouse that goes down again is a new press.
        if (input.mouse_went_down() || (!input.mouse_held() && !input.mouse_went_up())) return std::nullopt;
        return PressPointer{-1, press_from_, input.mouse_position()};
    }
    for (const engine::Touch& touch : input.touches())
        if (touch.finger_id == press_finger_) {
            if (touch.phase == engine::TouchPhase::cancelled || touch.phase == engine::TouchPhase::began)
                return std::nullopt;
            return PressPointer{press_finger_, press_from_, touch.position};
        }
    return std::nullopt;
}

bool TouchButtonCore::hand_over(engine::Object* to) {
    const std::optional<PressPointer> pointer = press_pointer();
    if (!pointer) return false;
    // The press sees its pointer off the button from its next step on (coHandleButtonPress).
    handed_over_ = press_;
    if (to) world().hand_over(pointer->id, *to);
    return true;
}

const engine::AudioClip* TouchButtonCore::completion_sound() const {
    // A button that can do nothing now (an arrow with no page its way) says a soft "no".
    return available || !buttonRefusedSound ? buttonPressedSound : buttonRefusedSound;
}

void TouchButtonCore::complete_without_pointer() {
    PlaySound(completion_sound());
    if (available) send(TouchUp);
    fire(Event::pressed);
}

bool TouchButtonCore::object_held(const engine::Object& object) {
    for (const auto& c : object.components())
        if (auto* b = dynamic_cast<const TouchButtonCore*>(c.get()); b && b->holds()) return true;
    return false;
}

void TouchButtonCore::retire_slid_off_presses() {
    // A retired press finds its number gone at its next step and ends without a sound: it has
    // played its slide-off already, and a release off the button plays nothing.
    for (const auto& c : object().components())
        if (auto* b = dynamic_cast<TouchButtonCore*>(c.get()); b && b->press_ != 0 && b->slid_off_)
            b->press_ = 0;
}

void TouchButtonCore::send(const std::string& message) {
    if (!targetObject || message.empty()) return;
    world().send(*targetObject, message,
                 ObjectNumber != 0 ? std::optional<std::int32_t>(ObjectNumber) : std::nullopt);
}

void TouchButtonCore::show(std::int32_t sprite_id) {
    if (sprite_id != -1 && sprite) sprite->sprite_id = sprite_id;
}

engine::Sequence TouchButtonCore::coHandleButtonPress(int fingerId) {
    buttonDown = true;
    bool buttonPressed = true;
    // A press that takes the button over from a quick tap scales from where that one began.
    const engine::Vec3 defaultScale = taking_over_ ? rest_scale_ : object().local_scale();
    taking_over_ = false;
    rest_scale_ = defaultScale;
    // A press that is cut off (the object deactivated or destroyed, the scene ending) leaves the
    // button free for its next press, at the scale it had before this one. Otherwise a hidden
    // button would come back enlarged and its next press would grow from there.
    bool finished = false;
    const std::uint32_t me = ++last_press_;
    press_ = me;
    following_ = me;
    slid_off_ = false;
    engine::OnExit free_again([&] {
        // A retired or overtaken press leaves the object to the press that took it over.
        if (press_ != me) return;
        press_ = 0;
        if (!finished) object().set_local_scale(defaultScale);
    });
    press_finger_ = fingerId;
    cancel_seen_ = false;
    // Another press has the button now: a slid-off press that was retired, or one whose pointer
    // was let go and that a quick tap took over. The latter completes at once; the new press owns
    // the scale, the pictures to come and the button's state.
    auto overtaken = [&] { return press_ != me; };

    if (targetScale != 1) co_await coScale(defaultScale, 1, targetScale);
    if (!overtaken() && cancel_seen_) {
        // Cancelled before the press began: it never begins.
        co_await coScale(defaultScale, targetScale, 1);
        buttonDown = false;
        finished = true;
        co_return;
    }

    PlaySound(buttonDownSound);
    show(buttonDownSpriteId);
    send(TouchDown);
    fire(Event::down);

    bool cancelled = false;
    while (!overtaken()) {
        // Find the pointer: released, cancelled by the platform, or its window position.
        std::optional<engine::Vec2> position;
        const engine::Input& input = world().input();
        cancelled = cancel_seen_;
        if (fingerId == -1) {
            if (input.mouse_held()) position = input.mouse_position();
        } else {
            for (std::size_t i = 0; i < input.touches().size(); ++i) {
                const engine::Touch& touch = input.touches()[i];
                if (touch.finger_id != fingerId) continue;
                if (touch.phase == engine::TouchPhase::cancelled) cancelled = true;
                if (touch.phase != engine::TouchPhase::ended) position = touch.position;
                break;
            }
        }
        if (!position || cancelled) break;

        engine::need(viewCamera, "viewCamera");
        // A press that gave its pointer up sees it off the button: it slides off, once.
        const bool on = handed_over_ != me && on_button(*position);
        if (!on && buttonPressed) {
            if (targetScale != 1) {
                co_await coScale(defaultScale, targetScale, 1);
                if (overtaken()) break;
                // Re-armed early: the next press on the object takes it over from this one.
                buttonDown = false;
                slid_off_ = true;
            }
            PlaySound(buttonUpSound);
            show(buttonUpSpriteId);
            fire(Event::up);
            buttonPressed = false;
        } else if (on && !buttonPressed) {
            slid_off_ = false; // holds the object again, from before its scale-up
            if (targetScale != 1) co_await coScale(defaultScale, 1, targetScale);
            if (overtaken()) break;
            if (cancel_seen_) {
                buttonPressed = true; // grown again: the cancel shrinks it back
                continue;
            }
            PlaySound(buttonDownSound);
            show(buttonDownSpriteId);
            fire(Event::down);
            buttonPressed = true;
            fire(Event::auto_fire);
        } else if (on) {
            fire(Event::auto_fire);
        }
        co_await engine::next_frame();
    }
    if (following_ == me) following_ = 0;

    if (cancelled) {
        // The platform took the touch away (a system gesture, a call): not a press. The button
        // shrinks back and shows its rest picture; nothing is played, sent or fired.
        if (buttonPressed) {
            if (targetScale != 1) co_await coScale(defaultScale, targetScale, 1);
            if (!overtaken()) show(buttonUpSpriteId);
        }
    } else if (handed_over_ == me) {
        // Its pointer went to another gesture before it slid off: it ends as a slide-off does.
        if (buttonPressed) {
            if (targetScale != 1 && !overtaken()) co_await coScale(defaultScale, targetScale, 1);
            PlaySound(buttonUpSound);
            if (!overtaken()) show(buttonUpSpriteId);
            fire(Event::up);
        }
    } else if (buttonPressed) {
        if (targetScale != 1 && !overtaken()) co_await coScale(defaultScale, targetScale, 1);
        PlaySound(completion_sound());
        show(buttonPressedSpriteId);
        if (available) send(TouchUp);
        fire(Event::up);
        fire(Event::pressed);
        // The TouchUp handler may have hidden the button: then no hold.
        if (!overtaken() && object().active_in_hierarchy()) co_await LocalWaitForSeconds(pressedWaitTime);
        if (!overtaken()) show(buttonUpSpriteId);
    }
    if (!overtaken()) buttonDown = false;
    finished = true;
}

void TouchButtonCore::watch_for_cancel() {
    if (press_finger_ == -1) return;
    for (const engine::Touch& touch : world().input().touches())
        if (touch.finger_id == press_finger_ && touch.phase == engine::TouchPhase::cancelled)
            cancel_seen_ = true;
}

engine::Sequence TouchButtonCore::coScale(engine::Vec3 defaultScale, float startScale, float endScale) {
    // A press that another takes over stops scaling where it is: the new one owns the scale.
    const std::uint32_t owner = press_;
    const double t0 = world().real_time();
    double elapsed = 0;
    // scaleTime is read again on every step.
    while (elapsed_less(elapsed, scaleTime)) {
        if (press_ != owner) co_return;
        const float f = std::clamp(static_cast<float>(elapsed) / scaleTime, 0.0f, 1.0f);
        const float factor = startScale + (endScale - startScale) * f;
        object().set_local_scale(defaultScale * factor);
        co_await engine::next_frame();
        watch_for_cancel();
        elapsed = world().real_time() - t0;
    }
    if (press_ == owner) object().set_local_scale(defaultScale * endScale);
}

engine::Sequence TouchButtonCore::LocalWaitForSeconds(float seconds) {
    // The hold of a press ends early when a quick tap takes the button over.
    const std::uint32_t owner = press_;
    const double t0 = world().real_time();
    double elapsed = 0;
    while (elapsed_less(elapsed, seconds) && press_ == owner) {
        co_await engine::next_frame();
        elapsed = world().real_time() - t0;
    }
}

} // namespace game::touch_button
