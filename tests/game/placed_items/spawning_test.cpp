// Placing items from templates, the press caps, and the two drawing-order counters.
#include "../../support/test_world.h"

#include "engine/camera.h"
#include "engine/sprite.h"
#include "game/placed_items/spawning.h"

#include <gtest/gtest.h>

using namespace engine;
using game::placed_items::item_prefab;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// The result starts with a comma and has none at its end, so it can follow a component's "type"
// field directly. With the folder "room" it begins with "item_prefab_1" pointing to "room/item1"
// and ends with "item_prefab_11" pointing to "room/item11".
std::string refs_to(const std::string& folder) {
    std::string out;
    for (int k = 1; k <= 11; ++k)
        out +=
            ", \"item_prefab_" + std::to_string(k) + "\": \"" + folder + "/item" + std::to_string(k) + "\"";
    return out;
}

// Three players serve all eleven handlers in turn. Like the output of refs_to, this starts with a
// comma so that it can be appended to other fields.
const std::string sounds = R"(, "clicked_sound1": "Sounds/one", "clicked_sound2": "Sounds/two",
                                  "clicked_sound3": "Sounds/three")";

// Eleven hidden templates in the room (each with a canvas and a sprite), one without either, and
// every kind of spawner, well set up or missing something.
std::string room_scene() {
    std::string room;
    // Each template ends with a comma, which the "bare" object after the loop relies on to close
    // the list as valid JSON. The x position equals k, so the templates lie apart.
    for (int k = 1; k <= 11; ++k)
        room += R"({"name": "item)" + std::to_string(k) + R"(", "active": false, "position": [)" +
                std::to_string(k) + R"(, 0, 0], "components": [{"type": "Canvas"},
                    {"type": "Sprite", "collection": "sprites/test.json"}]},)";
    room += R"({"name": "bare", "active": false})";
    // The fields go straight after the closing quote of the type, so they must be empty or begin
    // with a comma. The object itself also begins with a comma, because it follows the "room"
    // object or another spawner.
    auto spawner = [](const std::string& name, const std::string& type, const std::string& fields) {
        return R"(, {"name": ")" + name + R"(", "components": [{"type": ")" + type + "\"" + fields + "}]}";
    };
    // Handler 3 is the one given a template here, and that template has neither canvas nor sprite.
    // Tests of these spawners therefore press item_3.
    std::string bare_refs = R"(, "item_prefab_3": "room/bare")";
    return R"({"objects": [
        {"name": "Sounds", "children": [
            {"name": "one", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]},
            {"name": "two", "components": [{"type": "AudioSource", "clip": "sounds/b.wav"}]},
            {"name": "three", "components": [{"type": "AudioSource", "clip": "sounds/c.wav"}]}]},
        {"name": "room", "children": [)" +
           room + "]}" +
           spawner("capped", "item_prefab", R"(, "max_item_limit_number": 3)" + refs_to("room") + sounds) +
           spawner("open", "item_prefab", refs_to("room") + sounds) +
           spawner("big", "item_prefab", R"(, "max_item_limit_number": 100)" + refs_to("room") + sounds) +
           spawner("sprites", "item_prefab_sprite", refs_to("room") + sounds) +
           spawner("sprites2", "item_prefab_sprite", refs_to("room") + sounds) +
           spawner("lifter", "item_layer_order_top", refs_to("room")) +
           spawner(
               "no sound", "item_prefab",
               R"(, "max_item_limit_number": 5, "clicked_sound2": "Sounds/two", "clicked_sound3": "Sounds/three")" +
                   refs_to("room")) +
           spawner("no template", "item_prefab", R"(, "max_item_limit_number": 5)" + sounds) +
           spawner("no canvas", "item_prefab", R"(, "max_item_limit_number": 5)" + bare_refs + sounds) +
           spawner("no sprite", "item_prefab_sprite", bare_refs + sounds) +
           spawner("lift nothing", "item_layer_order_top", "") + "]}";
}

// Gives each test a new world with the full room. The shared counter is static and outlives a
// world, so it is put back before the scene loads; without that, the absolute orders expected
// below (2001, 2002 and so on) would depend on which tests ran earlier in the process.
struct SpawningTest : ::testing::Test {
    TestWorld tw;
    void SetUp() override {
        item_prefab::reset_order(); // as in a fresh process
        tw.add_scene("room", room_scene());
        tw.start("room");
    }
    // Goes through the world's messages by handler name, so the same helper drives the canvas
    // spawners, the sprite spawners and the lifters.
    void press(const std::string& spawner, int k, std::optional<std::int32_t> arg = std::nullopt) {
        tw.world.send(tw.object(spawner), "item_" + std::to_string(k), arg);
    }
    // Finds the template itself even after presses, since copies carry the suffix " (copy)" in
    // their names.
    Object& item(int k) { return tw.object("room/item" + std::to_string(k)); }
    // The template and its copies, in scene order: the template, then the newest copy first.
    std::vector<Object*> all_of(const std::string& name) {
        // Names are compared whole, not by prefix, so asking for "item1" does not pick up "item10"
        // or "item11".
        std::vector<Object*> out;
        for (Object* o : tw.object("room").children())
            if (o->name() == name || o->name() == name + " (copy)") out.push_back(o);
        return out;
    }
    // The template is in the list too, hence the subtraction: a template with three copies gives 4
    // - 1 = 3.
    int copies(int k) { return static_cast<int>(all_of("item" + std::to_string(k)).size()) - 1; }
    // The object must have a Canvas, as the pointer is not checked; "bare" has none.
    std::int32_t canvas_order(Object& o) { return o.get<Canvas>()->order; }
    std::int32_t sprite_order(Object& o) { return o.get<Sprite>()->order; }
    // Valid for objects that carry an item_prefab. The lifters and sprite spawners do not, and the
    // result is dereferenced unchecked.
    item_prefab& spawner(const std::string& name) { return *tw.object(name).get<item_prefab>(); }
    // The recorder keeps collecting through a test, so this returns the sounds since the start or
    // since the events were last cleared.
    std::vector<std::string> sounds_heard() { return tw.recorder.texts("sound"); }
};

} // namespace

// "open" sets no cap, so its presses are refused, which makes it fit to show that the click comes
// before the cap check.
TEST_F(SpawningTest, EachHandlerPlaysItsOwnClickEvenWhenRefused) {
    const char* clip[] = {"sounds/a.wav", "sounds/b.wav", "sounds/c.wav"};
    for (int k = 1; k <= 11; ++k) {
        // Cleared per handler so that the comparison is with exactly one sound. The clip repeats
        // every three handlers: item_4 gives index 3 % 3 = 0, "a", and item_11 gives 10 % 3 = 1,
        // "b".
        tw.recorder.events.clear();
        press("open", k);
        EXPECT_EQ(sounds_heard(), std::vector<std::string>{clip[(k - 1) % 3]}) << "item_" << k;
    }
}

// A refused press still counts. Three presses leave the count at 3 with no copy made, the template
// hidden and the shared order at its starting 2000.
TEST_F(SpawningTest, DefaultCapOfZeroOnlyPlaysTheSound) {
    for (int i = 0; i < 3; ++i)
        press("open", 4);
    EXPECT_EQ(sounds_heard().size(), 3u);
    EXPECT_EQ(spawner("open").presses(4), 3);
    EXPECT_EQ(copies(4), 0);
    EXPECT_FALSE(item(4).active_self());
    EXPECT_EQ(item_prefab::order, 2000);
}

TEST_F(SpawningTest, CapOfThreeAcceptsThreePressesAndCountsOnAfter) {
    struct Press {
        int presses, copies;
        std::int32_t order;
    };
    // Each row is the state after that press. The fourth press raises the count to 4 but finds the
    // cap of 3 used up, so copies stay at 3 and the order at 2003.
    const Press want[] = {{1, 1, 2001}, {2, 2, 2002}, {3, 3, 2003}, {4, 3, 2003}, {5, 3, 2003}, {6, 3, 2003}};
    for (int i = 0; i < 6; ++i) {
        // The move is made on the template, so the copy taken by the second press should carry
        // this position; all[2] is checked for it below.
        if (i == 1) item(2).set_local_position({7, 1, 0}); // dragged away before the second press
        press("capped", 2, 9);                             // the argument a button may carry is dropped
        SCOPED_TRACE("press " + std::to_string(i + 1));
        EXPECT_EQ(spawner("capped").presses(2), want[i].presses);
        EXPECT_EQ(copies(2), want[i].copies);
        EXPECT_EQ(canvas_order(item(2)), want[i].order);
        EXPECT_TRUE(item(2).active_self());
    }
    EXPECT_EQ(sounds_heard(), std::vector<std::string>(6, "sounds/b.wav"));
    // Copies lie under the template: each carries the order the template had when it was taken.
    auto all = all_of("item2");
    // Index 0 is the template, 1 the copy from the third press, 2 from the second and 3 from the
    // first. A copy is taken before the template is shown and lifted, so its order is one step
    // behind: 0, 2001, 2002, while the template ends on 2003.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_FALSE(all[3]->active_self()); // taken from the hidden template on the first press
    EXPECT_EQ(canvas_order(*all[3]), 0);
    EXPECT_TRUE(all[2]->active_self());
    EXPECT_EQ(canvas_order(*all[2]), 2001);
    EXPECT_EQ(all[2]->local_position(), (Vec3{7, 1, 0}));
    EXPECT_EQ(canvas_order(*all[1]), 2002);

    // Another item of the same component has its own count against the same cap.
    press("capped", 5);
    EXPECT_EQ(spawner("capped").presses(5), 1);
    EXPECT_EQ(copies(5), 1);
    // Item 5 continues from the 2003 left by item 2. The three refused presses in between did not
    // use up any numbers.
    EXPECT_EQ(canvas_order(item(5)), 2004);
}

// Six actions across two spawners and a lifter must draw consecutive numbers from one counter, so
// action i leaves its item on 2001 + i, whichever component or handler ran.
TEST_F(SpawningTest, CanvasOrderIsSharedByEveryComponentAndHandlerInTheOrderOfTheActions) {
    struct Action {
        const char* object;
        int k;
    };
    // Item 1 appears three times, twice placed and once lifted, to show that an item already on
    // top still gets a new number. The presses stay within the caps of 3 and 100.
    const Action actions[] = {{"capped", 1}, {"lifter", 6}, {"big", 9},
                              {"capped", 1}, {"lifter", 1}, {"big", 11}};
    for (int i = 0; i < 6; ++i) {
        press(actions[i].object, actions[i].k);
        EXPECT_EQ(canvas_order(item(actions[i].k)), 2001 + i)
            << actions[i].object << " item_" << actions[i].k;
    }
    EXPECT_EQ(item_prefab::order, 2006);
}

// The sprite counter belongs to the component, not to the class: the first press on "sprites" and
// the first on "sprites2" both give order 2.
TEST_F(SpawningTest, SpriteSpawnersCountOnTheirOwnWithoutACap) {
    press("sprites", 3);
    EXPECT_EQ(sprite_order(item(3)), 2);
    press("sprites2", 4);
    EXPECT_EQ(sprite_order(item(4)), 2);
    for (int i = 0; i < 5; ++i)
        press("sprites", 3, 1);
    // One press earlier and five here make six, and the first gave 2, so the last gives 7. With no
    // cap, the six presses leave six copies.
    EXPECT_EQ(sprite_order(item(3)), 7);
    EXPECT_EQ(copies(3), 6);
    EXPECT_TRUE(item(3).active_self());
    EXPECT_EQ(item_prefab::order, 2000); // the canvas counter is not touched
    EXPECT_EQ(canvas_order(item(3)), 0);
    EXPECT_EQ(sounds_heard(),
              (std::vector<std::string>{"sounds/c.wav", "sounds/a.wav", "sounds/c.wav", "sounds/c.wav",
                                        "sounds/c.wav", "sounds/c.wav", "sounds/c.wav"}));
}

// Three accepted placements and seven lifts bring the shared order to 2000 + 3 + 7 = 2010; the
// sprite press adds nothing to it. After the reload the press count, the copies and the sprite
// counter begin anew, while the next canvas order is 2011.
TEST_F(SpawningTest, AReloadStartsTheCountsOverAndTheSharedCounterCarriesOn) {
    for (int i = 0; i < 3; ++i)
        press("capped", 2);
    for (int i = 0; i < 7; ++i)
        press("lifter", 8);
    press("sprites", 1);
    ASSERT_EQ(item_prefab::order, 2010);

    tw.world.load_scene("room");
    tw.step();
    // The helpers look objects up by name at every call, so nothing here holds a reference into
    // the scene that was replaced.
    EXPECT_EQ(spawner("capped").presses(2), 0);
    EXPECT_EQ(copies(2), 0);
    press("capped", 2);
    EXPECT_EQ(copies(2), 1);
    EXPECT_EQ(canvas_order(item(2)), 2011);
    press("sprites", 1);
    EXPECT_EQ(sprite_order(item(1)), 2);
}

// Lifting changes the canvas order alone: no sound, no copy, and the item stays inactive. Placing
// it afterwards shows it and takes the next number, 2002, rather than keeping 2001.
TEST_F(SpawningTest, LiftingAnUnplacedItemKeepsItHiddenAndPlacingItLiftsAgain) {
    press("lifter", 7);
    EXPECT_EQ(canvas_order(item(7)), 2001);
    EXPECT_FALSE(item(7).active_self());
    EXPECT_EQ(copies(7), 0);
    EXPECT_TRUE(sounds_heard().empty());
    press("capped", 7);
    EXPECT_EQ(canvas_order(item(7)), 2002);
    EXPECT_TRUE(item(7).active_self());
}

// The handlers run in steps (sound, count, copy, show, order), and a missing reference ends the
// press at the step that needs it without undoing the earlier ones.
TEST_F(SpawningTest, AMissingReferenceStopsAtItsStepAndKeepsTheStepsBefore) {
    struct Case {
        const char* object;
        int k;
        std::size_t sounds;
        std::int32_t presses; // -1: not an item_prefab
        const char* item;     // the object the handler would show
        bool shown;
        std::int32_t order; // shared counter afterwards
        bool fault;
    };
    // All rows run in one world and the shared counter carries over, so the expected orders depend
    // on the sequence of the rows. For example, "lift nothing" expects 2003 because "no canvas"
    // left 2002.
    const Case cases[] = {
        {"no sound", 1, 0, 0, "room/item1", false, 2000, true},    // nothing at all, not even the count
        {"no sound", 2, 1, 1, "room/item2", true, 2001, false},    // the other sound players still work
        {"no template", 5, 1, 1, "room/item5", false, 2001, true}, // counted, nothing shown
        {"no canvas", 3, 1, 1, "room/bare", true, 2002, true},     // shown, and the counter already moved on
        {"lift nothing", 4, 0, -1, "room/item4", false, 2003, true}, // the counter moves first
        {"no sprite", 3, 1, -1, "room/bare", true, 2003, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " item_" + std::to_string(c.k));
        tw.recorder.events.clear();
        // The log is not cleared between rows, so the check is on its growth during this press.
        auto logged = tw.world.log_lines().size();
        press(c.object, c.k);
        EXPECT_EQ(sounds_heard().size(), c.sounds);
        // The rows marked -1 have no item_prefab, and spawner() would dereference a null pointer
        // for them.
        if (c.presses >= 0) {
            EXPECT_EQ(spawner(c.object).presses(c.k), c.presses);
        }
        EXPECT_EQ(tw.object(c.item).active_self(), c.shown);
        EXPECT_EQ(item_prefab::order, c.order);
        // One error line for a fault.
        EXPECT_EQ(tw.world.log_lines().size(), logged + (c.fault ? 1 : 0));
    }
    // The press of "no sound" item_1 ended at the missing player, before the copying step.
    EXPECT_EQ(copies(1), 0);
    EXPECT_EQ(all_of("bare").size(),
              3u); // copied by "no canvas" and "no sprite" before they stopped
}

// The template's lifter refers to its own child and to itself. Copying must redirect both
// references into the copy, or a handler on the copy would lift parts of the template.
TEST(SpawningCopy, ReferencesInsideTheCopiedItemPointToTheCopy) {
    // This test does not use the fixture, so it resets the shared counter itself; the order 2002
    // expected at the end depends on it.
    item_prefab::reset_order();
    TestWorld tw;
    tw.add_scene("room", R"({"objects": [
        {"name": "room", "children": [
            {"name": "lamp", "components": [{"type": "Canvas"},
                {"type": "item_layer_order_top", "item_prefab_1": "room/lamp/shade", "item_prefab_2": "room/lamp"}],
             "children": [{"name": "shade", "components": [{"type": "Canvas"}]}]},
            {"name": "sound", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]}]},
        {"name": "spawner", "components": [{"type": "item_prefab", "max_item_limit_number": 2,
            "item_prefab_1": "room/lamp", "clicked_sound1": "room/sound"}]}]})");
    tw.start("room");
    tw.world.send(tw.object("spawner"), "item_1");
    auto& kids = tw.object("room").children();
    // The template, its copy and the sound player. The copy is placed directly after the template,
    // so it is at index 1 and the sound has moved to 2.
    ASSERT_EQ(kids.size(), 3u);
    Object& original = *kids[0];
    Object& copy = *kids[1];
    ASSERT_NE(&original, &copy);
    auto* lifter = copy.get<game::placed_items::item_layer_order_top>();
    ASSERT_TRUE(lifter);
    // The array counts from zero: items[0] is "item_prefab_1", the shade, and items[1] is
    // "item_prefab_2", the lamp itself.
    EXPECT_EQ(lifter->items[0], copy.child("shade"));
    EXPECT_EQ(lifter->items[1], &copy);
    EXPECT_EQ(original.get<game::placed_items::item_layer_order_top>()->items[1], &original);
    // The copy's own handler lifts its own part, not the template's.
    tw.world.send(copy, "item_1");
    // Placing the lamp used 2001 for the template's own canvas, so this lift gets 2002. The
    // template's shade keeps 0.
    EXPECT_EQ(copy.child("shade")->get<Canvas>()->order, 2002);
    EXPECT_EQ(original.child("shade")->get<Canvas>()->order, 0);
}

// While an item hops back its collider is off until it lands. A copy taken in that time must not
// inherit the disabled collider, or touches could not reach it.
TEST(SpawningCopy, ACopyTakenDuringTheHopBackCanBeGrabbed) {
    item_prefab::reset_order();
    TestWorld tw;
    tw.add_scene("room", scene_with_camera(R"(
        {"name": "room", "children": [
            {"name": "toy", "components": [{"type": "Canvas"}, {"type": "BoxCollider", "size": [2, 2, 1]},
                {"type": "Drag", "screenPoint": [0, 0, 10]}]},
            {"name": "sound", "components": [{"type": "AudioSource", "clip": "sounds/b.wav"}]}]},
        {"name": "spawner", "components": [{"type": "item_prefab", "max_item_limit_number": 5,
            "item_prefab_2": "room/toy", "clicked_sound2": "room/sound"}]})"));
    tw.start("room");
    Object& toy = tw.object("room/toy");
    tw.mouse_down(tw.screen_of(toy));
    tw.step();
    tw.mouse_up();
    tw.step(3); // hopping
    // Makes sure the hop is still under way; if it had already ended, the copy's enabled collider
    // would prove nothing.
    ASSERT_FALSE(toy.get<BoxCollider>()->enabled());
    tw.world.send(tw.object("spawner"), "item_2");
    Object& copy = *tw.object("room").children()[1];
    ASSERT_NE(&copy, &toy);
    EXPECT_TRUE(copy.get<BoxCollider>()->enabled());
    EXPECT_FALSE(toy.get<BoxCollider>()->enabled()); // the template still lands first
    // Time enough for the hop to end, after which the template's collider is on again and the
    // copy's is unchanged.
    tw.run_for(1);
    EXPECT_TRUE(toy.get<BoxCollider>()->enabled());
    EXPECT_TRUE(copy.get<BoxCollider>()->enabled());
}

// The counterpart of the test above: no hop is running here, so the collider is off because the
// scene says so, and the copy has to keep that. Enabling the collider of every copy would pass the
// test above and fail this one.
TEST(SpawningCopy, ACopyOfATemplateAtRestKeepsItsCollidersSetting) {
    item_prefab::reset_order();
    TestWorld tw;
    tw.add_scene("room", scene_with_camera(R"(
        {"name": "room", "children": [
            {"name": "toy", "components": [{"type": "Canvas"}, {"type": "BoxCollider", "enabled": false},
                {"type": "Drag"}]},
            {"name": "sound", "components": [{"type": "AudioSource", "clip": "sounds/b.wav"}]}]},
        {"name": "spawner", "components": [{"type": "item_prefab", "max_item_limit_number": 5,
            "item_prefab_2": "room/toy", "clicked_sound2": "room/sound"}]})"));
    tw.start("room");
    tw.world.send(tw.object("spawner"), "item_2");
    Object& copy = *tw.object("room").children()[1];
    ASSERT_NE(&copy, &tw.object("room/toy"));
    EXPECT_FALSE(copy.get<BoxCollider>()->enabled()); // as the scene data set it
}
