// Which thing a touch in the room goes to: the one whose picture is under the finger, the topmost
// drawn there, and a small item's generous collider only where no picture is drawn; the world's
// pointer events and TouchButton's presses by the same rule.
#include "../../support/test_world.h"

#include "engine/camera.h"
#include "game/touch_button/touch_button.h"

#include <gtest/gtest.h>

#include <cmath>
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

namespace {

// Two things over one another at the centre of the screen, "A" (a square) first in the scene and
// "B" (a circle) after it: each a button (a TouchButton) or an item (a pointer-down listener), with
// its picture's place in the drawing order and its collider's depth, or no collider at all.
struct Thing {
    bool button;
    const char* draw; // the picture's fields: "order", "layer", or a canvas ("canvas": order)
    float z;          // the collider's centre along the ray; NAN for no collider
};

std::string thing_json(const char* name, const char* picture, const Thing& t) {
    std::string draw = t.draw;
    std::string canvas;
    if (auto at = draw.find("\"canvas\": "); at != std::string::npos) {
        canvas = R"({"type": "Canvas", "order": )" + draw.substr(at + 10) + "}, ";
        draw = draw.substr(0, at);
        if (!draw.empty() && draw.back() == ' ') draw.pop_back();
        if (!draw.empty() && draw.back() == ',') draw.pop_back();
    }
    std::string sprite = R"({"type": "Sprite", "collection": "sprites/test.json", "sprite": ")" +
                         std::string(picture) + "\"" + (draw.empty() ? "" : ", " + draw) + "}";
    std::string collider = std::isnan(t.z) ? ""
                                           : R"(, {"type": "BoxCollider", "center": [0, 0, )" +
                                                 std::to_string(t.z) + R"(], "size": [1, 1, 0.2]})";
    std::string taker = t.button ? R"(, {"type": "TouchButton"})" : R"(, {"type": "Touched"})";
    if (std::isnan(t.z)) taker.clear();
    return R"({"name": ")" + std::string(name) + R"(", "components": [)" + canvas + sprite + collider +
           taker + "]}";
}

} // namespace

TEST(PickTest, TheThingThatTakesATouchIsTheOneDrawnOnTopUnderTheFinger) {
    struct Case {
        const char* name;
        Thing a, b;
        const char* taker; // "A", "B" or "" (nothing takes it)
    } cases[] = {
        {"an item drawn over a button, its collider behind the button's",
         {true, R"("order": 5)", 0},
         {false, R"("canvas": 10)", 1},
         "B"},
        {"a button drawn over an item whose collider is nearer",
         {false, R"("order": 5)", -1},
         {true, R"("order": 10)", 0},
         "B"},
        {"two items on one order: the later one is drawn on top",
         {false, R"("order": 5)", 0},
         {false, R"("order": 5)", 0.5f},
         "B"},
        {"a button and an item on one canvas order: the later one is drawn on top",
         {true, R"("canvas": 7)", 0},
         {false, R"("canvas": 7)", 0.5f},
         "B"},
        {"an item on a higher layer over a button of a higher order",
         {false, R"("layer": 1, "order": 1)", 0.5f},
         {true, R"("order": 100)", 0},
         "A"},
        {"an item's canvas on a higher layer over a free picture of a higher order",
         {false, R"("order": 100)", 0},
         {false, R"("canvas": 1, "layer": 2)", 0.5f},
         "B"},
        {"a picture that takes no touches over a button leaves it the touch",
         {true, R"("order": 5)", 0},
         {false, R"("order": 10)", NAN},
         "A"},
    };
    for (const Case& c : cases) {
        for (bool mouse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mouse ? ", by mouse" : ", by finger"));
            TestWorld tw;
            tw.registry.add<Touched>("Touched");
            tw.backend.set_mask("art/square.svg", {"#"});
            tw.backend.set_mask("art/circle.svg", {"#"});
            tw.add_scene("s", scene_with_camera(thing_json("A", "square", c.a) + ", " +
                                                thing_json("B", "circle", c.b)));
            tw.start("s");
            // What is drawn on top: the later of the two pictures in the drawing order.
            auto list = tw.world.draw_list();
            ASSERT_EQ(list.size(), 2u);
            const std::string top = *list.back().image == "art/square.svg" ? "A" : "B";
            // The table's own claim: the taker is drawn on top, or over what takes no touches.
            if (*c.taker) {
                const Thing& other = *c.taker == 'A' ? c.b : c.a;
                EXPECT_TRUE(top == c.taker || std::isnan(other.z));
            }

            Touched::names.clear();
            const Vec2 at = tw.world.main_camera()->world_to_screen({0, 0, 0});
            mouse ? tw.mouse_down(at) : tw.touch_down(1, at);
            tw.step();
            std::vector<std::string> took = Touched::names;
            for (const char* name : {"A", "B"})
                if (auto* b = tw.object(name).get<game::touch_button::TouchButton>(); b && b->buttonDown)
                    took.push_back(name);
            std::vector<std::string> want;
            if (*c.taker) want.push_back(c.taker);
            EXPECT_EQ(took, want);
        }
    }
}
