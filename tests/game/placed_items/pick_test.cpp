// Which thing a touch in the room goes to: the one whose picture is under the finger, the topmost
// drawn there, and a small item's generous collider only where no picture is drawn.
#include "../../support/test_world.h"

#include "engine/camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// Notes the objects that pointers go down on.
struct Touched : Component {
    static void describe(ComponentInfo<Touched>&) {}
    static inline std::vector<std::string> names;
    void pointer_down(const Pointer&) override { names.push_back(object().name()); }
};

// A doll (a 2 x 3 square picture, her collider a little behind the items) with a soap on her
// dress: its picture is the middle of a 0.4 circle, its collider 2.4 wide, reaching up over her
// face. Behind both, a wall that answers touches with a collider and no picture of its own.
const char* room = R"j(
    {"name": "Wall", "position": [0, 0, 1], "components": [
        {"type": "BoxCollider", "size": [20, 20, 0.2]}, {"type": "Touched"}]},
    {"name": "Doll", "scale": [2, 3, 1], "components": [
        {"type": "Sprite", "collection": "sprites/test.json", "sprite": "square", "order": 1000},
        {"type": "BoxCollider", "center": [0, 0, 0.3], "size": [1, 1, 0.2]}, {"type": "Touched"}]},
    {"name": "Soap", "position": [0, -0.5, 0], "scale": [0.4, 0.4, 1], "components": [
        {"type": "Canvas", "order": 2001},
        {"type": "Sprite", "collection": "sprites/test.json", "sprite": "circle"},
        {"type": "BoxCollider", "size": [6, 6, 0.2]}, {"type": "Touched"}]})j";

} // namespace

TEST(PickTest, ATouchGoesToThePictureUnderTheFingerAndToAGenerousColliderOnlyWhereNoneIs) {
    struct Case {
        const char* name;
        Vec2 at; // world x, y
        bool masks;
        const char* touched;
    } cases[] = {
        {"the soap's picture", {0, -0.5f}, true, "Soap"},
        {"the doll's face, inside the soap's collider", {0, 0.5f}, true, "Doll"},
        {"just off the soap's picture, over the doll", {0.28f, -0.5f}, true, "Soap"},
        {"a little further off the soap, over the doll", {0.36f, -0.5f}, true, "Doll"},
        {"the bare wall beside the soap, inside its collider", {1.1f, -0.5f}, true, "Soap"},
        {"the bare wall away from both", {4, 3}, true, "Wall"},
        {"the doll's face when no picture is known", {0, 0.5f}, false, "Soap"},
    };
    for (const Case& c : cases) {
        TestWorld tw;
        tw.registry.add<Touched>("Touched");
        if (c.masks) {
            tw.backend.set_mask("art/square.svg", {"#"});
            tw.backend.set_mask("art/circle.svg", {"....", ".##.", ".##.", "...."});
        }
        tw.add_scene("room", scene_with_camera(room));
        tw.start("room");
        Touched::names.clear();
        tw.touch_down(1, tw.world.main_camera()->world_to_screen({c.at.x, c.at.y, 0}));
        tw.step();
        EXPECT_EQ(Touched::names, std::vector<std::string>{c.touched}) << c.name;
    }
}

TEST(PickTest, OfThePicturesUnderTheFingerTheTopmostTakesIt) {
    // The doll drawn over the soap (a higher order) takes a touch on both pictures, though the
    // soap's collider is nearer.
    TestWorld tw;
    tw.registry.add<Touched>("Touched");
    tw.backend.set_mask("art/square.svg", {"#"});
    tw.backend.set_mask("art/circle.svg", {"#"});
    tw.add_scene("room", scene_with_camera(R"j(
        {"name": "Doll", "components": [
            {"type": "Sprite", "collection": "sprites/test.json", "sprite": "square", "order": 5},
            {"type": "BoxCollider", "center": [0, 0, 0.3], "size": [1, 1, 0.2]}, {"type": "Touched"}]},
        {"name": "Soap", "components": [
            {"type": "Sprite", "collection": "sprites/test.json", "sprite": "circle", "order": 4},
            {"type": "BoxCollider"}, {"type": "Touched"}]})j"));
    tw.start("room");
    Touched::names.clear();
    tw.touch_down(1, tw.screen_of(tw.object("Soap")));
    tw.step();
    EXPECT_EQ(Touched::names, std::vector<std::string>{"Doll"});
}
