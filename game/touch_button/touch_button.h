// TouchButton: the push button that finds its own presses.
//
// Every frame an enabled button polls the touches that began and a mouse-down and asks the world
// whether a touch there goes to its object (World::target_at: its collider under the finger, and
// nothing drawn over it there that takes touches; the same question while the press is held). A
// press runs coHandleButtonPress: the button scales up while held, swaps its sprite picture, plays
// its sounds, sends `TouchDown` when the press begins and `TouchUp` when the pointer is released
// over it, and fires its four listener events.
//
// There are kinds with the same behaviour: the general `TouchButton` and one owner kind per owner
// (the category grid and each category's strip, one per row of game/categories.h). Each kind is a
// component type of its own, an instantiation of BasicTouchButton over a tag, so one object can
// carry one of each and `Object::get<Kind>()` finds only that kind. They share TouchButtonCore, which is not
// registered. The buttons hold no game logic: what a press does is the handler on the target object.
#pragma once

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/sequence.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class AudioClip;
class Sprite;
struct Ray;
} // namespace engine

namespace game::touch_button {

// Listeners called in the order they were added, each with the button that fires.
template <class Button> class ListenerList {
  public:
    using Delegate = std::function<void(Button&)>;
    using Id = std::uint32_t;

    // Returns an id for remove(); an empty delegate is not added (id 0).
    Id add(Delegate d) {
        if (!d) return 0;
        entries_.push_back({++last_id_, std::move(d)});
        return last_id_;
    }
    void remove(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // A listener may add or remove listeners: it works on a snapshot, and one removed meanwhile
    // is not called.
    void fire(Button& b) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (contains(e.id)) e.call(b);
    }

  private:
    struct Entry {
        Id id;
        Delegate call;
    };
    bool contains(Id id) const {
        for (auto& e : entries_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> entries_;
    Id last_id_ = 0;
};

// Fields and behaviour shared by every kind.
class TouchButtonCore : public engine::Component {
  public:
    enum class Event { pressed, auto_fire, down, up };

    // Designer fields (scene data keys are the field names).
    engine::Camera* viewCamera = nullptr; // found at setup when empty
    std::int32_t ObjectNumber = 0;        // sent with both messages when not 0
    std::string buttonDownSprite;         // sprite name while held; "" keeps the picture
    std::string buttonUpSprite;           // sprite name at rest
    std::string buttonPressedSprite;      // sprite name for a while after a completed press
    // Internal: ids of the three names (-1: no change of picture), see UpdateSpriteIds().
    std::int32_t buttonDownSpriteId = -1;
    std::int32_t buttonUpSpriteId = -1;
    std::int32_t buttonPressedSpriteId = -1;
    const engine::AudioClip* buttonDownSound = nullptr;    // pointer goes onto the button
    const engine::AudioClip* buttonUpSound = nullptr;      // pointer slides off the held button
    const engine::AudioClip* buttonPressedSound = nullptr; // a press completes
    // A press completes while the button can do nothing (`available` cleared): played instead of
    // the pressed sound, and no TouchUp is sent.
    const engine::AudioClip* buttonRefusedSound = nullptr;
    engine::Object* targetObject = nullptr; // receives the two messages
    std::string TouchDown;                  // handler name sent when a press begins
    std::string TouchUp;                    // handler name sent when a press completes
    // Internal.
    engine::Sprite* sprite = nullptr; // the object's sprite, found at setup
    bool buttonDown = false;          // busy: a press sequence owns the button
    // Whether a completed press sends TouchUp; its owner clears it while there is nothing to do
    // (paged_row, for an arrow on the last page its way). Not scene data.
    bool available = true;
    // Designer fields.
    float targetScale = 1.1f;     // scale factor while held, relative to the scale at the press
    float scaleTime = 0.05f;      // seconds of real time per scale change
    float pressedWaitTime = 0.3f; // seconds the pressed picture stays

    // Looks the three sprite names up again (down, up, pressed): "" gives -1, an unknown name
    // the collection's first sprite (0).
    void UpdateSpriteIds();
    // Plays a clip once on the object's audio source, if it has one and the clip is set.
    void PlaySound(const engine::AudioClip* clip);

    // The press sequence and the two steps it waits on. Times are real seconds.
    engine::Sequence coHandleButtonPress(int fingerId);
    engine::Sequence coScale(engine::Vec3 defaultScale, float startScale, float endScale);
    engine::Sequence LocalWaitForSeconds(float seconds);

    void on_enable() override;
    void setup() override;
    void update() override;

    // Whether a press sequence runs on this button (it stays true through a slide-off, when
    // `buttonDown` is already cleared).
    bool pressing() const { return press_ != 0; }
    // Whether a press holds this button's object: a press of any of its kinds that is running and
    // has not slid off. The object takes one press at a time, whatever kinds it carries.
    static bool object_held(const engine::Object& object);

    // The pointer of the running press (-1: the mouse), where it went down and where it is now, in
    // window points: while a press runs (slid off too) and its pointer is down or lifting this
    // frame; none once it is handed over, cancelled or gone. For gestures that begin on a button.
    struct PressPointer {
        int id;
        engine::Vec2 from;
        engine::Vec2 at;
    };
    std::optional<PressPointer> press_pointer() const;
    // A gesture that began on the button has become something else (an item pulled out of the bar,
    // a swipe along a row): the running press gives its pointer up. It ends as a slide-off does
    // (it shrinks back, with the up sound, picture and event) and never completes; the pointer
    // presses nothing more here. `to`, when given, takes the pointer as if it had gone down on it
    // there (World::hand_over). False, and nothing changes, when there is no such press.
    bool hand_over(engine::Object* to);
    // Does what a completed press does, for a gesture that stands for one (a swipe along the row
    // that an arrow pages): the pressed sound and TouchUp, or while the button is not `available`
    // its refused sound alone, and the pressed event. No pointer, no scaling, no picture.
    void complete_without_pointer();

  protected:
    // Calls the kind's listener list for the event.
    virtual void fire(Event e) = 0;

  private:
    // Whether the pointer at this window point is on the button: a touch going down there would go
    // to this button's object (World::target_at), for the start of a press and while it is held.
    bool on_button(engine::Vec2 position) const;
    void send(const std::string& message);
    void show(std::int32_t sprite_id);
    // The sound of a completed press: the pressed one, or the refused one while not `available`.
    const engine::AudioClip* completion_sound() const;

    // Notes a cancel of the press's finger seen while the sequence waits on a scale change; the
    // cancelled touch leaves the touch list a frame later, and would then pass for a release.
    void watch_for_cancel();

    // Whether the running press's pointer has been let go, so that a new press may take over.
    bool let_go() const;
    // Whether this button's running press holds the object (see object_held).
    bool holds() const { return press_ != 0 && !slid_off_; }
    // Ends the presses on this object that have slid off: a new press takes the object over.
    void retire_slid_off_presses();

    // The running press: its number (0: none; a retired press finds another number here and
    // ends), whether it has slid off and given the object up, and its finger.
    std::uint32_t press_ = 0;
    std::uint32_t last_press_ = 0;
    bool slid_off_ = false;
    int press_finger_ = -1;
    engine::Vec2 press_from_;       // where the running press's pointer went down
    std::uint32_t handed_over_ = 0; // the press that gave its pointer up (hand_over)
    std::uint32_t following_ = 0;   // the press that follows its pointer, until it lets go
    bool taking_over_ = false;      // the press about to start takes over from a quick tap
    engine::Vec3 rest_scale_;       // the scale before the running press
    bool cancel_seen_ = false;
};

// One kind of button. The tag only makes the type distinct.
template <class Tag> class BasicTouchButton final : public TouchButtonCore {
  public:
    using ButtonHandlerDelegate = std::function<void(BasicTouchButton&)>;
    using Listeners = ListenerList<BasicTouchButton>;

    Listeners ButtonPressedEvent;  // a press completes
    Listeners ButtonAutoFireEvent; // every tracking step with the pointer on the held button
    Listeners ButtonDownEvent;     // the pointer goes onto the button
    Listeners ButtonUpEvent;       // the pointer slides off, and a press completes

    static void describe(engine::ComponentInfo<BasicTouchButton>& info) {
        using B = BasicTouchButton;
        info.template field<engine::Camera*>("viewCamera", &B::viewCamera)
            .template field<std::int32_t>("ObjectNumber", &B::ObjectNumber)
            .template field<std::string>("buttonDownSprite", &B::buttonDownSprite)
            .template field<std::string>("buttonUpSprite", &B::buttonUpSprite)
            .template field<std::string>("buttonPressedSprite", &B::buttonPressedSprite)
            .template field<const engine::AudioClip*>("buttonDownSound", &B::buttonDownSound)
            .template field<const engine::AudioClip*>("buttonUpSound", &B::buttonUpSound)
            .template field<const engine::AudioClip*>("buttonPressedSound", &B::buttonPressedSound)
            .template field<const engine::AudioClip*>("buttonRefusedSound", &B::buttonRefusedSound)
            .template field<engine::Object*>("targetObject", &B::targetObject)
            .message_field("TouchDown", &B::TouchDown, &B::targetObject)
            .message_field("TouchUp", &B::TouchUp, &B::targetObject)
            .template field<float>("targetScale", &B::targetScale)
            .template field<float>("scaleTime", &B::scaleTime)
            .template field<float>("pressedWaitTime", &B::pressedWaitTime);
    }

  protected:
    void fire(Event e) override {
        switch (e) {
        case Event::pressed:
            ButtonPressedEvent.fire(*this);
            break;
        case Event::auto_fire:
            ButtonAutoFireEvent.fire(*this);
            break;
        case Event::down:
            ButtonDownEvent.fire(*this);
            break;
        case Event::up:
            ButtonUpEvent.fire(*this);
            break;
        }
    }
};

namespace kinds {
struct General {};
struct MainGridScroll {};
// The arrows' kind that pages the strip of category K (a row of game/categories.h).
template <std::size_t K> struct Strip {};
} // namespace kinds

// The general kind and the category grid's, registered under these names.
using TouchButton = BasicTouchButton<kinds::General>;
using main_grid_scroll_TouchButton = BasicTouchButton<kinds::MainGridScroll>;
// The kind of category K, registered under the row's `arrow_kind`.
template <std::size_t K> using StripTouchButton = BasicTouchButton<kinds::Strip<K>>;

// For owners: enables or disables the button of kind `Kind` on an object. Returns false (and
// changes nothing) when the object carries no button of that kind.
template <class Kind> bool set_kind_enabled(engine::Object& object, bool enabled) {
    auto* button = object.get<Kind>();
    if (!button) return false;
    button->set_enabled(enabled);
    return true;
}

} // namespace game::touch_button
