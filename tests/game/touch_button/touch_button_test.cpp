#include "game/touch_button/touch_button.h"

#include "../../support/test_world.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/fault.h"
#include "engine/sprite.h"
#include "game/categories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using namespace game::touch_button;
using test_support::scene_with_camera;
using test_support::TestWorld;

// Three of the arrows' kinds, by their category.
using KitchenArrow = StripTouchButton<game::category_index("Kitchen")>;
using WashroomArrow = StripTouchButton<game::category_index("Washroom")>;
using FloorTextureArrow = StripTouchButton<game::category_index("Floor Texture")>;

namespace {

// A test-only receiver of the buttons' messages.
struct Receiver : Component {
    // The names given here are the ones scene data uses: the button's "TouchDown" and "TouchUp"
    // fields name a handler, and "hide" names the object to fill the pointer with. Renaming one
    // means changing the JSON in the rigs too.
    static void describe(ComponentInfo<Receiver>& info) {
        info.field("hide", &Receiver::hide)
            .handler("down", &Receiver::down)
            .handler("up", &Receiver::up)
            .handler("number", &Receiver::number)
            .handler("hide_it", &Receiver::hide_it);
    }
    // Filled from the scene: Rig points it at its button, while ArrowRig leaves it out, so hide_it
    // is of use only in a Rig scene.
    Object* hide = nullptr;
    std::vector<std::string> calls;
    void down() { calls.push_back("down"); }
    void up() { calls.push_back("up"); }
    void number(int n) { calls.push_back("number " + std::to_string(n)); }
    // Runs inside the button's own message, so the button is deactivated in the middle of
    // finishing its press. The call is noted first, so it is on record whatever the deactivation
    // sets off.
    void hide_it() {
        calls.push_back("hide_it");
        need(hide, "hide").set_active(false);
    }
};

constexpr Vec2 off_button{5, 5}; // a window corner, far from the button at the centre

// This sprite is frame 0 of its collection, which is why a button that never changed its picture
// is expected to have sprite id 0.
const char* sprite_json = R"({"type": "Sprite", "collection": "sprites/test.json", "sprite": "square"})";
// A piece of a JSON object without a comma at either end; whoever joins it to other fields adds
// one. The three sounds tell the outcomes apart: a.wav for the button going down, c.wav for a
// completed press and b.wav for a slide-off.
const char* wired = R"("targetObject": "Target", "TouchDown": "down", "TouchUp": "up",
    "buttonDownSprite": "down", "buttonUpSprite": "up", "buttonPressedSprite": "pressed",
    "buttonDownSound": "sounds/a.wav", "buttonUpSound": "sounds/b.wav", "buttonPressedSound": "sounds/c.wav")";

// A scene with one sprite button "Button" at the centre and a receiver "Target".
struct Rig {
    TestWorld tw;
    std::vector<std::pair<std::uint64_t, std::string>> fired; // listener events with their frame

    // Both arguments are pieces of JSON that are spliced into the scene text, fields into the
    // button's component and objects after the target. Each gets its joining comma only when it
    // isn't empty, since a stray comma would spoil the JSON.
    explicit Rig(const std::string& button_fields, const std::string& more_objects = "") {
        // Comes before the scene is added, because the Target object names this component type and
        // handler names are checked while the scene data loads.
        tw.registry.add<Receiver>("Receiver");
        std::string button = R"({"name": "Button", "components": [)" + std::string(sprite_json) +
                             R"(, {"type": "TouchButton")" +
                             (button_fields.empty() ? "" : ", " + button_fields) + "}]}";
        std::string target =
            R"({"name": "Target", "position": [100, 0, 0], "components": [{"type": "Receiver",
            "hide": "Button"}]})";
        tw.add_scene("s", scene_with_camera(button + ", " + target +
                                            (more_objects.empty() ? "" : ", " + more_objects)));
        tw.start("s");
        // Makes one listener per event that stores the frame and a label. The listeners hold a
        // pointer to this rig, so a rig has to stay where it was built and can't be copied or
        // moved while they are attached.
        auto note = [this](const char* what) {
            return [this, what](TouchButton&) { fired.emplace_back(tw.world.frame_count(), what); };
        };
        tb().ButtonDownEvent.add(note("down"));
        tb().ButtonUpEvent.add(note("up"));
        tb().ButtonAutoFireEvent.add(note("auto"));
        tb().ButtonPressedEvent.add(note("pressed"));
    }
    Object& button() { return tw.object("Button"); }
    // Finds only the general kind of button; get does not match the owner kinds, which is why
    // ArrowRig has its own access to the components.
    TouchButton& tb() { return *button().get<TouchButton>(); }
    Receiver& target() { return *tw.object("Target").get<Receiver>(); }
    Vec2 on() { return tw.screen_of(button()); }
    float scale() { return button().local_scale().x; }
    int sprite_id() { return button().get<Sprite>()->sprite_id; }
    // Counts over the whole recording since the scene started, not just the current frame, so a
    // test with several presses expects running totals. For a message the text is the handler's
    // name.
    int count(const std::string& kind, const std::string& text) {
        int n = 0;
        for (auto& e : tw.recorder.of(kind))
            n += e.text == text;
        return n;
    }
    // Counts only since the list was last cleared; tests empty it to leave out the events of an
    // earlier phase.
    int events(const std::string& what) {
        int n = 0;
        for (auto& f : fired)
            n += f.second == what;
        return n;
    }
    // Sounds, messages and listener events of the current frame, in kind order.
    std::string happened() {
        // Compares with the current frame number, so it has to be read before the next step.
        // Recorder entries keep their recorded order and the listener events follow them, so the
        // text shows sound before message, but says nothing about the order of a message and a
        // listener event.
        std::string s;
        auto add = [&s](const std::string& t) { s += (s.empty() ? "" : ", ") + t; };
        auto now = tw.world.frame_count();
        for (auto& e : tw.recorder.events)
            if (e.frame == now && (e.kind == "sound" || e.kind == "message")) add(e.kind + " " + e.text);
        for (auto& f : fired)
            if (f.first == now) add("event " + f.second);
        return s;
    }
};

} // namespace

TEST(TouchButtonTest, TapTimelineOnAFixedStep) {
    // With 3 frames of scaling, each frame adds a third of 0.1: 1.0 on the touch frame, then
    // 1.033, 1.067 and 1.1. The picture, sound, message and events wait for full size at frame +3,
    // and the way back mirrors this from frame +5 to +8. The hold then lasts 18 frames, 0.3 s at
    // 60 steps a second, which gives 8 + 18 = 26.
    Rig r(wired);
    struct Row {
        int frame; // frames after the touch frame
        float scale;
        const char* sprite;
        bool busy;
        const char* happened;
    } rows[] = {
        {0, 1.0f, "square", true, ""},
        {1, 1.0f + 0.1f / 3, "square", true, ""},
        {2, 1.0f + 0.2f / 3, "square", true, ""},
        {3, 1.1f, "down", true, "sound sounds/a.wav, message down, event down, event auto"},
        {4, 1.1f, "down", true, "event auto"},
        // lifted before frame 5: the scale-down's first step shows the start value
        {5, 1.1f, "down", true, ""},
        {6, 1.0f + 0.2f / 3, "down", true, ""},
        {7, 1.0f + 0.1f / 3, "down", true, ""},
        {8, 1.0f, "pressed", true, "sound sounds/c.wav, message up, event up, event pressed"},
        {25, 1.0f, "pressed", true, ""},
        {26, 1.0f, "up", false, ""}, // 0.3 s after the completed press
    };
    const auto& frames = r.button().get<Sprite>()->collection->frames;
    auto name_of = [&](int id) { return id >= 0 && id < int(frames.size()) ? frames[id].name : "?"; };

    // Put down before the first step, so that step is the touch frame, row 0. The loop then steps
    // only as far as each row needs, so the rows have to stay in rising frame order.
    r.tw.touch_down(1, r.on());
    int at = 0;
    r.tw.step();
    for (auto& row : rows) {
        // The release falls between frames +4 and +5, after the checks of row 4 and before the
        // step that leads to row 5. That is why row 5 no longer has the auto event.
        if (row.frame == 5) r.tw.touch_up(1);
        while (at < row.frame) {
            r.tw.step();
            ++at;
        }
        EXPECT_NEAR(r.scale(), row.scale, 1e-5) << "frame +" << row.frame;
        EXPECT_EQ(name_of(r.sprite_id()), row.sprite) << "frame +" << row.frame;
        EXPECT_EQ(r.tb().buttonDown, row.busy) << "frame +" << row.frame;
        EXPECT_EQ(r.happened(), row.happened) << "frame +" << row.frame;
    }
    EXPECT_EQ(r.target().calls, (std::vector<std::string>{"down", "up"}));
}

TEST(TouchButtonTest, DefaultsOnlyScaleTheButton) {
    Rig r("");
    // An uneven size shows that the growth multiplies each axis: 2 becomes 2.2 and 3 becomes 3.3,
    // where adding a fixed 0.1 would give 2.1 and 3.1.
    r.button().set_local_scale({2, 3, 1});
    r.tw.mouse_down(r.on());
    r.tw.step(4);
    EXPECT_NEAR(r.button().local_scale().x, 2.2f, 1e-5);
    EXPECT_NEAR(r.button().local_scale().y, 3.3f, 1e-5);
    r.tw.mouse_up();
    // A release needs 22 steps until the button is free: the release frame, 3 frames to shrink and
    // 18 of hold. The 30 used here and in other tests leave some room.
    r.tw.step(30);
    // Compared exactly, unlike the grown size, so the button has to end on the very scale it
    // started from, with no rounding left over from the steps.
    EXPECT_EQ(r.button().local_scale(), (Vec3{2, 3, 1}));
    EXPECT_FALSE(r.tb().buttonDown);
    EXPECT_EQ(r.sprite_id(), 0);
    EXPECT_TRUE(r.tw.recorder.of("message").empty());
    EXPECT_TRUE(r.tw.recorder.of("sound").empty());
    EXPECT_TRUE(r.tw.world.log_lines().empty());
    EXPECT_EQ(r.events("pressed"), 1);
}

TEST(TouchButtonTest, SetupFindsCameraSpriteIdsColliderAndAudioSource) {
    // The camera: the first on the way up, then the toolkit camera, then the main camera.
    struct Case {
        const char* name;
        const char* objects;
        const char* expected_camera;
    } cases[] = {
        {"parent camera",
         R"({"name": "Panel", "position": [0, 0, -5], "components": [{"type": "Camera"}],
             "children": [{"name": "B", "components": [{"type": "TouchButton"}]}]},
            {"name": "Kit", "components": [{"type": "Camera", "toolkit": true}]})",
         "Panel"},
        {"toolkit camera",
         R"({"name": "B", "components": [{"type": "TouchButton"}]},
            {"name": "Kit", "components": [{"type": "Camera", "toolkit": true}]})",
         "Kit"},
        {"main camera", R"({"name": "B", "components": [{"type": "TouchButton"}]})", "Main Camera"},
    };
    // Each case gets a world of its own, since the search depends on which other cameras the scene
    // holds. In the first case both a parent camera and a toolkit camera exist and the parent
    // wins; in the second the toolkit camera is no ancestor and still wins over the main camera.
    for (auto& c : cases) {
        TestWorld tw;
        tw.add_scene("s", scene_with_camera(c.objects));
        tw.start("s");
        Object* b = tw.world.find("B");
        ASSERT_TRUE(b) << c.name;
        auto* cam = b->get<TouchButton>()->viewCamera;
        ASSERT_TRUE(cam) << c.name;
        EXPECT_EQ(cam->object().name(), c.expected_camera) << c.name;
    }

    // Sprite ids: "" keeps the picture, an unknown name is the first frame; the collider fits the
    // sprite with depth 0.2; a sound brings an audio source that does not play by itself.
    Rig r(R"("buttonDownSprite": "down", "buttonUpSprite": "", "buttonPressedSprite": "no such frame",
             "buttonUpSound": "sounds/b.wav")");
    // Three different results: a known name gives its frame's index, an empty one gives -1, and an
    // unknown one falls back to index 0, not to -1.
    EXPECT_EQ(r.tb().buttonDownSpriteId, 3);
    EXPECT_EQ(r.tb().buttonUpSpriteId, -1);
    EXPECT_EQ(r.tb().buttonPressedSpriteId, 0);
    EXPECT_EQ(r.tb().sprite, r.button().get<Sprite>());
    auto* box = r.button().get<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, (Vec3{1, 1, 0.2f}));
    auto* source = r.button().get<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->play_on_start);

    // No sound: no audio source; an existing collider is kept as it is.
    Rig quiet("", R"({"name": "Boxed", "components": [{"type": "BoxCollider", "size": [3, 3, 3]},
                     {"type": "TouchButton"}]})");
    EXPECT_FALSE(quiet.button().get<AudioSource>());
    auto& boxed = quiet.tw.object("Boxed");
    // Two components, as in the scene data: setup added neither a second collider nor an audio
    // source.
    EXPECT_EQ(boxed.components().size(), 2u);
    EXPECT_EQ(boxed.get<BoxCollider>()->size, (Vec3{3, 3, 3}));
}

TEST(TouchButtonTest, SlidingOffAndBackOn) {
    Rig r(wired);
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    r.fired.clear();
    auto before = r.tw.recorder.events.size();

    // Sliding off starts the same shrink as a release: three steps show 1.1, 1.067 and 1.033 with
    // the button still busy, and the fourth reaches 1.0. Only then do the sound, the up event and
    // the up picture come, with no message and no pressed event, because the press is not
    // completed.
    r.tw.touch_move(1, off_button);
    r.tw.step(3);
    EXPECT_TRUE(r.tb().buttonDown) << "busy during the scale-down";
    r.tw.step();
    EXPECT_FLOAT_EQ(r.scale(), 1.0f);
    EXPECT_EQ(r.happened(), "sound sounds/b.wav, event up");
    EXPECT_EQ(r.sprite_id(), 2);
    EXPECT_FALSE(r.tb().buttonDown) << "re-armed once scaled down, while the finger is still held";

    // Coming back on grows the button again under the same press: one step at the start size with
    // nothing to report, then three more to 1.1. The down sound and events repeat, but the
    // receiver is not told a second time.
    r.tw.touch_move(1, r.on());
    r.tw.step();
    EXPECT_TRUE(r.happened().empty());
    r.tw.step(3);
    EXPECT_FLOAT_EQ(r.scale(), 1.1f);
    EXPECT_EQ(r.happened(), "sound sounds/a.wav, event down, event auto");
    EXPECT_EQ(r.sprite_id(), 3);
    EXPECT_EQ(r.count("message", "down"), 1) << "sliding on sends nothing";

    // The finger is on the button again, so this release completes the press. The receiver sees
    // one matched pair, down and up, however often the finger slid in between.
    r.tw.touch_up(1);
    r.tw.step(30);
    EXPECT_EQ(r.target().calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_GT(r.tw.recorder.events.size(), before);
}

TEST(TouchButtonTest, ReleaseCompletesOnlyWhenTheLastStepWasOn) {
    // How the pointer leaves; whether the press completes (TouchUp sent).
    enum How { lift_on, slide_and_lift_in_one_frame, slide_then_lift };
    struct Case {
        const char* name;
        bool mouse;
        How how;
        bool completes;
    } cases[] = {
        {"finger lifted on", false, lift_on, true},
        {"finger slid off and lifted between two steps", false, slide_and_lift_in_one_frame, true},
        {"finger lifted after a step found it off", false, slide_then_lift, false},
        {"mouse released on", true, lift_on, true},
        {"mouse moved off and released between two steps", true, slide_and_lift_in_one_frame, true},
        {"mouse released after a step found it off", true, slide_then_lift, false},
    };
    for (auto& c : cases) {
        // A fresh rig for each case, so the totals at the end belong to one press. Five steps
        // bring the button to full size and leave it held before the pointer leaves.
        Rig r(wired);
        auto move = [&](Vec2 p) { c.mouse ? r.tw.mouse_move(p) : r.tw.touch_move(1, p); };
        auto lift = [&] { c.mouse ? r.tw.mouse_up() : r.tw.touch_up(1); };
        c.mouse ? r.tw.mouse_down(r.on()) : r.tw.touch_down(1, r.on());
        r.tw.step(5);
        switch (c.how) {
        case lift_on:
            lift();
            break;
        case slide_and_lift_in_one_frame:
            // Both calls come before the next step, so no step ever finds the pointer off the
            // button, and the release counts as one on it.
            move(off_button);
            lift();
            break;
        case slide_then_lift:
            move(off_button);
            // Long enough for the shrink to end, so the slide-off has already played its sound,
            // shown the up picture and fired its up event. Clearing the list afterwards leaves
            // only what the lift itself causes.
            r.tw.step(10);
            r.fired.clear();
            lift();
            break;
        }
        // Read after the lift but before any step has handled it, so it includes the slide-off
        // sound and none that the release could add.
        auto sounds = r.tw.recorder.of("sound").size();
        r.tw.step(40);
        EXPECT_EQ(r.count("message", "up"), c.completes ? 1 : 0) << c.name;
        EXPECT_EQ(r.events("pressed"), c.completes ? 1 : 0) << c.name;
        EXPECT_FALSE(r.tb().buttonDown) << c.name;
        if (!c.completes) {
            // Released off the button: nothing played, shown, sent or fired.
            EXPECT_EQ(r.tw.recorder.of("sound").size(), sounds) << c.name;
            EXPECT_TRUE(r.fired.empty()) << c.name;
            EXPECT_EQ(r.sprite_id(), 2) << c.name;
        }
    }
}

TEST(TouchButtonTest, ACoverNearerThanTheButtonTakesThePressWhereNothingIsDrawn) {
    // No picture is known to be drawn under the finger (the test backend has no masks), so the
    // nearest collider takes the touch, as a pointer event would go. The button's collider front
    // face is at z -0.1 (depth 0.2); the cover's front face lies `nearer` units closer.
    struct Case {
        float nearer;
        bool pressed;
    } cases[] = {{0.5f, false}, {0.02f, false}, {0.005f, false}, {-0.5f, true}};
    for (auto& c : cases) {
        for (bool mouse : {false, true}) {
            float z = -c.nearer; // the cover is 0.2 deep too
            Rig r("", R"({"name": "Cover", "position": [0, 0, )" + std::to_string(z) +
                          R"(], "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]}]})");
            mouse ? r.tw.mouse_down(r.on()) : r.tw.touch_down(1, r.on());
            r.tw.step();
            EXPECT_EQ(r.tb().buttonDown, c.pressed) << "cover " << c.nearer << (mouse ? " mouse" : " finger");
        }
    }

    // Held, the finger is on the button while a touch there would go to it: a cover that appears
    // over it takes the finger off, and the release sends nothing.
    Rig r(wired, R"({"name": "Cover", "active": false, "position": [0, 0, -1],
                     "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]}]})");
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    r.tw.object("Cover").set_active(true);
    r.tw.step(5);
    r.tw.touch_up(1);
    r.tw.step(5);
    EXPECT_EQ(r.count("message", "up"), 0);
    EXPECT_EQ(r.count("sound", "sounds/b.wav"), 1) << "the slide-off sound";
}

TEST(TouchButtonTest, TwoTouchesBeginningInOneFrame) {
    Rig r(wired);
    r.tw.touch_down(70, r.on()); // finger id 0
    r.tw.touch_down(80, r.on()); // finger id 1
    r.tw.step(5);
    // Finger 1 also began on the button, but the press belongs to finger 0, so lifting it changes
    // nothing.
    r.tw.touch_up(80);
    r.tw.step(3);
    EXPECT_TRUE(r.tb().buttonDown) << "the press follows the lower index, still held";
    EXPECT_EQ(r.count("message", "up"), 0);
    r.tw.touch_up(70);
    r.tw.step(30);
    EXPECT_EQ(r.target().calls, (std::vector<std::string>{"down", "up"}));

    // A second touch that is held on the free button is no longer new: no press.
    r.tw.touch_down(90, r.on());
    r.tw.touch_down(91, r.on());
    r.tw.step(5);
    // Ends the press of touch 90 while 91 stays on the button through the hold and beyond. Only a
    // touch that has just begun starts a press, so the total of downs stays at two: one from the
    // first pair and one from touch 90.
    r.tw.touch_up(90);
    r.tw.step(30);
    EXPECT_FALSE(r.tb().buttonDown);
    EXPECT_EQ(r.count("message", "down"), 2);
}

TEST(TouchButtonTest, MultiTouchOffLeavesOnlyTheMouse) {
    Rig r(wired);
    // Set before the touch begins, so the button never gets a finger to follow; the mouse press
    // afterwards shows that the button itself still works.
    r.tw.world.input().set_multi_touch(false);
    r.tw.touch_down(1, r.on());
    r.tw.step(5);
    EXPECT_FALSE(r.tb().buttonDown);
    r.tw.touch_up(1);
    r.tw.mouse_down(r.on());
    r.tw.step(5);
    EXPECT_TRUE(r.tb().buttonDown);
    r.tw.mouse_up();
    r.tw.step(30);
    EXPECT_EQ(r.target().calls, (std::vector<std::string>{"down", "up"}));
}

TEST(TouchButtonTest, DeactivationStopsThePressAndPutsTheScaleBack) {
    Rig r(wired);
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    ASSERT_FLOAT_EQ(r.scale(), 1.1f);
    r.button().set_active(false);
    // The finger is lifted while the button is inactive, so the release can't complete the press.
    // The busy mark stays set through all 30 steps, and becoming active is what clears it, without
    // a step.
    r.tw.touch_up(1);
    r.tw.step(30);
    EXPECT_FLOAT_EQ(r.scale(), 1.0f) << "back at the scale it had before the press";
    EXPECT_EQ(r.sprite_id(), 3) << "the picture stays";
    EXPECT_TRUE(r.tb().buttonDown);
    EXPECT_EQ(r.count("message", "up"), 0);

    // Shown again it is re-armed, and every later press grows from its own scale.
    r.button().set_active(true);
    EXPECT_FALSE(r.tb().buttonDown);
    // Two presses, because an error in the remembered size would add up: a press that took 1.1 as
    // its start would grow to 1.21. Fingers 2 and 3 account for the two up messages checked below;
    // finger 1's press sent none.
    for (int finger = 2; finger < 4; ++finger) {
        r.tw.touch_down(finger, r.on());
        r.tw.step(4);
        EXPECT_NEAR(r.scale(), 1.1f, 1e-5) << "press with finger " << finger;
        r.tw.touch_up(finger);
        r.tw.step(30);
        EXPECT_FLOAT_EQ(r.scale(), 1.0f);
    }
    EXPECT_EQ(r.count("message", "up"), 2);

    // Cut off in the middle of its scale-up, too.
    r.tw.touch_down(5, r.on());
    // The touch frame and one frame of growth, so the scale is about 1.033. The scale is checked
    // right after the deactivation, with no step between, so it has to be put back at once.
    r.tw.step(2);
    ASSERT_GT(r.scale(), 1.0f);
    ASSERT_LT(r.scale(), 1.1f);
    r.button().set_active(false);
    EXPECT_FLOAT_EQ(r.scale(), 1.0f);
}

TEST(TouchButtonTest, DisablingDoesNotStopARunningPress) {
    Rig r(wired);
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    // Disables the component while its object stays active. Unlike deactivating the object, this
    // lets the running press finish and send its up message; only new touches go unnoticed.
    r.tb().set_enabled(false);
    r.tw.touch_up(1);
    r.tw.step(30);
    EXPECT_EQ(r.count("message", "up"), 1);
    r.tw.touch_down(2, r.on());
    r.tw.step(5);
    EXPECT_EQ(r.count("message", "down"), 1) << "a disabled button does not poll";
}

TEST(TouchButtonTest, TimingSettings) {
    // Frames after the touch frame until TouchDown, and after the release frame until TouchUp and
    // until the button is free with its up picture.
    struct Case {
        const char* fields;
        int down_at, up_at, free_at;
        float held_scale;
    } cases[] = {
        {"", 3, 3, 21, 1.1f},
        {R"("targetScale": 1)", 0, 0, 18, 1.0f},
        {R"("scaleTime": 0)", 0, 0, 18, 1.1f},
        {R"("scaleTime": -1)", 0, 0, 18, 1.1f},
        {R"("pressedWaitTime": 0)", 3, 3, 3, 1.1f},
        {R"("pressedWaitTime": -0.5)", 3, 3, 3, 1.1f},
    };
    // The numbers add up from two parts: 3 frames to shrink and 18 of hold give 21. A target scale
    // of 1 or a scale time of zero or less removes the 3, leaving 18, and a wait of zero or less
    // removes the 18, leaving 3.
    for (auto& c : cases) {
        Rig r(std::string(wired) + (*c.fields ? ", " : "") + c.fields);
        r.tw.touch_down(1, r.on());
        r.tw.step();
        // The frame count after this step is the touch frame, from which down_at is measured.
        // Where down_at is 0 the button has to be at its held size in this very frame.
        auto touch = r.tw.world.frame_count();
        if (c.down_at == 0) {
            EXPECT_FLOAT_EQ(r.scale(), c.held_scale) << c.fields;
        }
        r.tw.step(4);
        EXPECT_FLOAT_EQ(r.scale(), c.held_scale) << c.fields;
        r.tw.touch_up(1);
        r.tw.step();
        auto release = r.tw.world.frame_count();
        // Zero stands for not free yet. The loop looks before it steps, so the release frame
        // itself could count too. If the button is never free in 40 rounds, the zero stays and the
        // unsigned difference below comes out far from any expected value.
        std::uint64_t free_frame = 0;
        for (int i = 0; i < 40 && !free_frame; ++i) {
            if (!r.tb().buttonDown)
                free_frame = r.tw.world.frame_count();
            else
                r.tw.step();
        }
        EXPECT_EQ(r.sprite_id(), 2) << c.fields;
        auto msgs = r.tw.recorder.of("message");
        ASSERT_EQ(msgs.size(), 2u) << c.fields;
        EXPECT_EQ(msgs[0].frame - touch, std::uint64_t(c.down_at)) << c.fields;
        EXPECT_EQ(msgs[1].frame - release, std::uint64_t(c.up_at)) << c.fields;
        EXPECT_EQ(free_frame - release, std::uint64_t(c.free_at)) << c.fields;
    }
}

TEST(TouchButtonTest, TargetScaleOneKeepsTheButtonBusyThroughASlideOff) {
    Rig r(std::string(wired) + R"(, "targetScale": 1)");
    r.tw.touch_down(1, r.on());
    r.tw.step(2);
    r.tw.touch_move(1, off_button);
    // With a normal target scale, 5 steps after a slide-off are enough to free the button, as its
    // shrink ends on the fourth. Here there is nothing to shrink, the button stays busy, and the
    // mouse press that follows has no effect.
    r.tw.step(5);
    EXPECT_TRUE(r.tb().buttonDown);
    r.tw.mouse_down(r.on());
    r.tw.step(3);
    EXPECT_EQ(r.count("message", "down"), 1) << "no second press";
    EXPECT_FLOAT_EQ(r.scale(), 1.0f);
}

TEST(TouchButtonTest, AfterASlideOffTheNextPressTakesTheButtonOver) {
    // Finger 1 slides off and rests on the screen; once the button has shrunk back, a tap by the
    // mouse or another finger is a press of its own, and finger 1 has no press any more.
    struct Case {
        const char* name;
        bool mouse;
    } cases[] = {{"another finger", false}, {"the mouse", true}};
    for (auto& c : cases) {
        Rig r(wired);
        r.tw.touch_down(1, r.on());
        r.tw.step(4);
        r.tw.touch_move(1, off_button);
        // Two steps after the slide the scale is 1.067, so the button is still busy; the three
        // steps after that pass the end of the shrink and free it. The second pointer has to come
        // after this, or it would meet a busy button.
        r.tw.step(2);
        ASSERT_TRUE(r.tb().buttonDown) << c.name << ": still shrinking back";
        r.tw.step(3);
        ASSERT_FALSE(r.tb().buttonDown) << c.name << ": re-armed early by the slide-off";
        if (c.mouse)
            r.tw.mouse_down(r.on());
        else
            r.tw.touch_down(2, r.on());
        r.tw.step(4);
        EXPECT_EQ(r.count("message", "down"), 2) << c.name;
        EXPECT_FLOAT_EQ(r.scale(), 1.1f) << c.name;
        if (c.mouse)
            r.tw.mouse_up();
        else
            r.tw.touch_up(2);
        // Finishes the second pointer's press while finger 1 still rests on the screen. Two downs
        // but one up are the result, since the first press was replaced and never completed.
        r.tw.step(30);
        EXPECT_EQ(r.count("message", "up"), 1) << c.name;
        EXPECT_FALSE(r.tb().pressing()) << c.name;
        // Finger 1 slides back on and lifts: nothing, its press was taken over.
        auto sounds = r.tw.recorder.of("sound").size();
        r.tw.touch_move(1, r.on());
        r.tw.step(5);
        r.tw.touch_up(1);
        r.tw.step(30);
        EXPECT_EQ(r.count("message", "up"), 1) << c.name;
        EXPECT_EQ(r.tw.recorder.of("sound").size(), sounds) << c.name;
        EXPECT_FLOAT_EQ(r.scale(), 1.0f) << c.name;
    }
}

TEST(TouchButtonTest, WhileAPressHoldsTheButtonNoOtherPressStarts) {
    // Held on, or slid off and back on: the mouse and another finger do nothing.
    for (bool slid : {false, true}) {
        Rig r(wired);
        r.tw.touch_down(1, r.on());
        r.tw.step(4);
        if (slid) {
            r.tw.touch_move(1, off_button);
            r.tw.step(5);
            r.tw.touch_move(1, r.on());
            // One step lets the button notice finger 1 back on and take up its press again, before
            // the mouse and finger 2 arrive. The five steps before had freed it.
            r.tw.step(1);
        }
        r.tw.mouse_down(r.on());
        r.tw.touch_down(2, r.on());
        r.tw.step(4);
        r.tw.mouse_up();
        r.tw.touch_up(2);
        r.tw.step(10);
        EXPECT_EQ(r.count("message", "down"), 1) << slid;
        EXPECT_EQ(r.count("message", "up"), 0) << slid;
        r.tw.touch_up(1);
        r.tw.step(30);
        EXPECT_EQ(r.count("message", "up"), 1) << slid;
        EXPECT_FLOAT_EQ(r.scale(), 1.0f) << slid;
        // Shows that the refused mouse and finger 2 left nothing behind: once finger 1's press has
        // ended, a new touch starts one as usual.
        r.tw.touch_down(3, r.on());
        r.tw.step(5);
        EXPECT_EQ(r.count("message", "down"), 2) << slid << ": free again";
    }
}

TEST(TouchButtonTest, ACancelledTouchShrinksBackAndSendsNothing) {
    // Cancelled while held on, during the scale-up (the press never began: its picture never
    // changed), and after sliding off.
    struct Case {
        const char* name;
        int steps_before;
        bool slide_off;
        int sprite;
    } cases[] = {{"held on", 5, false, 2}, {"scaling up", 1, false, 0}, {"slid off", 5, true, 2}};
    for (auto& c : cases) {
        Rig r(wired);
        r.tw.touch_down(1, r.on());
        r.tw.step(c.steps_before);
        if (c.slide_off) {
            r.tw.touch_move(1, off_button);
            r.tw.step(5);
        }
        // Taken before the cancel, so the slide-off sound of the third case is already counted. A
        // cancel plays no sound and fires no up event, although a press that had reached full size
        // does get its up picture back.
        auto sounds = r.tw.recorder.of("sound").size();
        r.fired.clear();
        r.tw.touch_cancel(1);
        r.tw.step(40);
        EXPECT_EQ(r.count("message", "up"), 0) << c.name;
        EXPECT_EQ(r.tw.recorder.of("sound").size(), sounds) << c.name;
        EXPECT_EQ(r.events("pressed") + r.events("up") + r.events("down"), 0) << c.name;
        EXPECT_FLOAT_EQ(r.scale(), 1.0f) << c.name;
        EXPECT_EQ(r.sprite_id(), c.sprite) << c.name;
        EXPECT_FALSE(r.tb().buttonDown) << c.name;
        EXPECT_FALSE(r.tb().pressing()) << c.name;
    }
}

TEST(TouchButtonTest, ObjectNumberIsTheMessageArgument) {
    struct Case {
        int number;
        std::optional<std::int32_t> arg;
        const char* call;
    } cases[] = {{2, 2, "number 2"}, {0, std::nullopt, "number 0"}, {-1, -1, "number -1"}};
    for (auto& c : cases) {
        // Only TouchUp is wired, so a whole press sends one message. The number 0 is sent as a
        // message without an argument, and a handler that takes an int is then called with 0, so
        // the receiver alone can't tell the two apart; the recorder can.
        Rig r(R"("targetObject": "Target", "TouchUp": "number", "ObjectNumber": )" +
              std::to_string(c.number));
        r.tw.touch_down(1, r.on());
        r.tw.step(4);
        r.tw.touch_up(1);
        r.tw.step(5);
        auto msgs = r.tw.recorder.of("message");
        ASSERT_EQ(msgs.size(), 1u) << c.number;
        EXPECT_EQ(msgs[0].arg, c.arg) << c.number;
        EXPECT_EQ(r.target().calls, std::vector<std::string>{c.call}) << c.number;
    }
}

TEST(TouchButtonTest, AMissingHandlerLogsOneLineAndThePressGoesOn) {
    Rig r(wired);
    r.tb().TouchUp = "no_such_handler"; // scene data can't name it: the load rejects it
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    r.tw.touch_up(1);
    r.tw.step(30);
    // The up handler is looked for once per press, so one line is logged. The events, the up
    // picture and the freeing of the button checked below come after the failed message and don't
    // depend on it.
    ASSERT_EQ(r.tw.world.log_lines().size(), 1u);
    EXPECT_NE(r.tw.world.log_lines()[0].find("no_such_handler"), std::string::npos);
    EXPECT_EQ(r.events("pressed"), 1);
    EXPECT_EQ(r.sprite_id(), 2);
    EXPECT_FALSE(r.tb().buttonDown);
}

TEST(TouchButtonTest, SceneDataNamingAMissingHandlerFailsAtLoad) {
    TestWorld tw;
    try {
        // The error is thrown while the scene is added, before any start, so a wrong name in the
        // data never gets as far as a press. The text has to hold both the field and the handler
        // name, so that the entry can be found in the data.
        tw.add_scene("bad", scene_with_camera(R"({"name": "T"},
            {"name": "B", "components": [{"type": "TouchButton", "targetObject": "T", "TouchUp": "nope"}]})"));
        FAIL() << "loaded";
    } catch (const DataError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("TouchUp"), std::string::npos) << what;
        EXPECT_NE(what.find("nope"), std::string::npos) << what;
    }
}

TEST(TouchButtonTest, AHandlerThatHidesTheButtonSkipsTheHold) {
    Rig r(R"("targetObject": "Target", "TouchUp": "hide_it", "buttonUpSprite": "up",
             "buttonPressedSprite": "pressed")");
    r.tw.touch_down(1, r.on());
    r.tw.step(4);
    r.tw.touch_up(1);
    // The message goes out when the shrink ends, on the fourth step, and the handler hides the
    // button there. The up picture and the freeing can't wait 18 frames on a hidden object, so
    // they come in the same frame, and the pressed event still fires.
    r.tw.step(4);
    EXPECT_FALSE(r.button().active_self());
    EXPECT_EQ(r.sprite_id(), 2) << "up picture at once";
    EXPECT_FALSE(r.tb().buttonDown);
    EXPECT_EQ(r.events("pressed"), 1);
}

// An arrow with three owner kinds, each with its own message and number; only the grid's kind is
// enabled at scene start.
struct ArrowRig {
    TestWorld tw;
    ArrowRig() {
        tw.registry.add<Receiver>("Receiver");
        tw.add_scene("s", scene_with_camera(R"({"name": "Target", "components": [{"type": "Receiver"}]},
            {"name": "Arrow", "components": [)" +
                                            std::string(sprite_json) + R"(,
              {"type": "main_grid_scroll_TouchButton", "targetObject": "Target", "TouchUp": "number", "ObjectNumber": 2},
              {"type": "Kitchen_items_buttons_TouchButton1", "enabled": false, "targetObject": "Target",
               "TouchUp": "number", "ObjectNumber": 20},
              {"type": "Floor_texture_buttons_TouchButton", "enabled": false, "targetObject": "Target",
               "TouchUp": "number", "ObjectNumber": 80}]})"));
        tw.start("s");
    }
    Object& arrow() { return tw.object("Arrow"); }
    std::vector<std::string>& calls() { return tw.object("Target").get<Receiver>()->calls; }
    void tap(std::int64_t finger = 1) {
        tw.touch_down(finger, tw.screen_of(arrow()));
        tw.step(4);
        tw.touch_up(finger);
        tw.step(30);
    }
    // Switches the arrow from the grid's kind to the kitchen's, or back.
    void show_kitchen(bool kitchen) {
        set_kind_enabled<main_grid_scroll_TouchButton>(arrow(), !kitchen);
        set_kind_enabled<KitchenArrow>(arrow(), kitchen);
        tw.step();
    }
};

TEST(TouchButtonTest, OwnerKindsAreSeparateComponents) {
    ArrowRig r;
    Object& arrow = r.arrow();
    auto& calls = r.calls();
    EXPECT_FALSE(arrow.get<TouchButton>()) << "the general kind matches no owner kind";
    auto* kitchen = arrow.get<KitchenArrow>();
    ASSERT_TRUE(kitchen);
    EXPECT_FALSE(kitchen->viewCamera) << "no setup before the first enabling";
    EXPECT_FALSE(set_kind_enabled<WashroomArrow>(arrow, true));

    r.tap();
    EXPECT_EQ(calls, std::vector<std::string>{"number 2"});

    // Switch the arrow over to the kitchen strip: setup runs before its first polling frame.
    calls.clear();
    EXPECT_TRUE(set_kind_enabled<main_grid_scroll_TouchButton>(arrow, false));
    EXPECT_TRUE(set_kind_enabled<KitchenArrow>(arrow, true));
    r.tw.step();
    EXPECT_TRUE(kitchen->viewCamera);
    r.tap();
    EXPECT_EQ(calls, std::vector<std::string>{"number 20"});

    // Two enabled kinds on one object share its collider, but one touch is one press: the
    // first kind on the object takes it.
    calls.clear();
    set_kind_enabled<FloorTextureArrow>(arrow, true);
    r.tap();
    EXPECT_EQ(calls, std::vector<std::string>{"number 20"});
}

TEST(TouchButtonTest, OnePressAtATimePerObjectWhateverItsKinds) {
    // Finger 1 holds the arrow by its grid kind; the view changes (the kitchen kind is switched
    // on instead) and finger 2 taps the arrow: no second press beside the first, and the arrow
    // ends at its own size, also for the taps after.
    ArrowRig r;
    Object& arrow = r.arrow();
    auto& calls = r.calls();
    r.tw.touch_down(1, r.tw.screen_of(arrow));
    r.tw.step(5);
    // The grid kind is disabled while its press is held at 1.1, which does not end the press. Had
    // the kitchen kind started one now, it could have taken 1.1 for the arrow's own size and left
    // it too large.
    r.show_kitchen(true);
    r.tap(2);
    EXPECT_TRUE(calls.empty()) << "finger 1's press holds the arrow";
    r.tw.touch_up(1);
    r.tw.step(30);
    EXPECT_EQ(calls, std::vector<std::string>{"number 2"}) << "a running press goes on to its end";
    EXPECT_FLOAT_EQ(arrow.local_scale().x, 1.0f);
    for (int k = 0; k < 2; ++k)
        r.tap(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"number 2", "number 20", "number 20"}));
    EXPECT_FLOAT_EQ(arrow.local_scale().x, 1.0f);

    // After a slide-off the other kind's next press takes the arrow over.
    calls.clear();
    r.show_kitchen(false);
    r.tw.touch_down(1, r.tw.screen_of(arrow));
    r.tw.step(5);
    r.tw.touch_move(1, off_button);
    // Lets the shrink end, so finger 1's press no longer holds the arrow when the kitchen kind is
    // switched on and tapped. Finger 1 sliding back and lifting then must not add a number 2.
    r.tw.step(5);
    r.show_kitchen(true);
    r.tap(2);
    r.tw.touch_move(1, r.tw.screen_of(arrow));
    r.tw.step(5);
    r.tw.touch_up(1);
    r.tw.step(30);
    EXPECT_EQ(calls, std::vector<std::string>{"number 20"});
    EXPECT_FLOAT_EQ(arrow.local_scale().x, 1.0f);
}

TEST(TouchButtonTest, ListenersRunInOrderAndCanBeRemoved) {
    Rig r("");
    std::string order;
    auto a = r.tb().ButtonPressedEvent.add([&](TouchButton&) { order += "a"; });
    r.tb().ButtonPressedEvent.add([&](TouchButton& b) {
        order += "b";
        // Takes out a listener that has already run in this round. The third one must still be
        // called, neither skipped nor repeated, so the first press gives abc and the second bc.
        b.ButtonPressedEvent.remove(a); // from inside a call
    });
    r.tb().ButtonPressedEvent.add([&](TouchButton& b) { order += &b == &r.tb() ? "c" : "?"; });
    for (int i = 0; i < 2; ++i) {
        r.tw.touch_down(1, r.on());
        r.tw.step(4);
        r.tw.touch_up(1);
        r.tw.step(30);
    }
    EXPECT_EQ(order, "abcbc");
}

TEST(TouchButtonTest, EveryQuickTapIsAnsweredAtOnceAndCompletesOnce) {
    // Ten taps in a second, by one finger, by the mouse, and by two fingers in turn: a tap that
    // lands while the press before it is still shrinking back or holding its pressed picture takes
    // the button over. Every tap squishes the button within a few frames and completes once: its
    // down and pressed sounds, one TouchDown and one TouchUp. The scale never creeps up.
    struct Case {
        const char* name;
        int gap; // frames between a lift and the next press
    } cases[] = {
        {"a press during the hold", 6}, {"a press during the shrink", 1}, {"a press in the next frame", 0}};
    for (const Case& c : cases) {
        for (int pointer : {0, 1, 2}) { // mouse, one finger, two fingers in turn
            SCOPED_TRACE(std::string(c.name) + (pointer == 0   ? ", mouse"
                                                : pointer == 1 ? ", finger"
                                                               : ", two fingers"));
            Rig r(wired);
            float largest = 0;
            for (int tap = 0; tap < 10; ++tap) {
                const std::int64_t finger = pointer == 2 ? 1 + tap % 2 : 1;
                pointer == 0 ? r.tw.mouse_down(r.on()) : r.tw.touch_down(finger, r.on());
                float grown = 0;
                for (int f = 0; f < 3; ++f) {
                    r.tw.step();
                    grown = std::max(grown, r.scale());
                }
                EXPECT_GT(grown, 1.03f) << "tap " << tap << " squishes at once";
                largest = std::max(largest, grown);
                pointer == 0 ? r.tw.mouse_up() : r.tw.touch_up(finger);
                r.tw.step(1 + c.gap);
            }
            r.tw.run_for(1);
            EXPECT_EQ(r.count("message", "down"), 10);
            EXPECT_EQ(r.count("message", "up"), 10);
            EXPECT_EQ(r.count("sound", "sounds/a.wav"), 10);
            EXPECT_EQ(r.count("sound", "sounds/c.wav"), 10);
            EXPECT_LE(largest, 1.1f + 1e-4f);
            EXPECT_NEAR(r.scale(), 1, 1e-5);
            EXPECT_FALSE(r.tb().buttonDown);
        }
    }
}
