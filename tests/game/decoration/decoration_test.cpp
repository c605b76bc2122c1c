// The decoration screen end to end on a small room: the category row, the seven strips, the home
// button and the two arrows with their eight TouchButton kinds each, pressed with real touches.
#include "../../support/test_world.h"
#include "engine/object.h"
#include "game/touch_button/touch_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// One view of the screen: the arrows' kind for it, where its paging goes, what opens it.
struct ViewCase {
    const char* name;
    const char* kind;    // the arrows' TouchButton kind
    const char* target;  // the controller's object
    const char* handler; // the paging handler the arrows send
    const char* row;     // the object that moves
    float second_x;      // its second page
    double seconds;      // length of one page move
    const char* open;    // the grid's handler that opens it ("" for the grid)
    const char* sound;   // the click sound's object
};

// Category rows in the grid's table order; view 0 is the grid itself.
const ViewCase views[] = {
    {"grid", "main_grid_scroll_TouchButton", "Controller", "maingridscroll1", "Grid/main grid buttons", -120,
     0.3, "", ""},
    {"kitchen", "Kitchen_items_buttons_TouchButton1", "Kitchen", "Kitchen_items_scroll",
     "Kitchen/Kitchen_items_scroll_grid", -585, 0.6, "click_on_Kitchen_main_button", "Sound1"},
    {"furniture", "Furniture_items_buttons_TouchButton2", "Furniture", "Furniture_items_buttons_scroll",
     "Furniture", -465, 0.6, "click_on_Furniture_main_button", "Sound2"},
    {"decoration", "Decoration_items_buttons_TouchButton", "Decoration", "Decoration_items_buttons_scroll",
     "Decoration", -465, 0.6, "click_on_Decoration_main_button", "Sound3"},
    {"washroom", "Washroom_items_buttons_TouchButton", "Washroom", "Washroom_items_buttons_scroll",
     "Washroom", -465, 0.6, "click_on_Washroom_main_button", "Sound1"},
    {"classroom", "Classroom_items_buttons_TouchButton", "Classroom", "Classroom_items_buttons_scroll",
     "Classroom", -465, 0.6, "click_on_Classroom_main_button", "Sound2"},
    {"room texture", "Room_texture_items_buttons_TouchButton", "RoomTexture",
     "Room_texture_items_buttons_scroll", "RoomTexture", -465, 0.6, "click_on_Room_texture_main_button",
     "Sound3"},
    {"floor texture", "Floor_texture_buttons_TouchButton", "FloorTexture", "Floor_textures_items_btn_scroll",
     "FloorTexture", -465, 0.6, "click_on_Floor_texturee_main_button", "Sound1"},
};

const char* strip_types[] = {"",
                             "Kitchen_items_buttons",
                             "Furniture_items_buttons",
                             "Decoration_items_buttons",
                             "Washroom_items_buttons",
                             "Classroom_items_buttons",
                             "Room_texture_items_buttons",
                             "Floor_texture_items_buttons"};

std::string arrow(const char* name, float x, int number) {
    std::string s = R"({"name": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) +
                    R"(, -3, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]})";
    bool first = true;
    for (auto& v : views) {
        s += R"(, {"type": ")" + std::string(v.kind) + R"(", "enabled": )" + (first ? "true" : "false") +
             R"(, "targetObject": ")" + v.target + R"(", "TouchUp": ")" + v.handler +
             R"(", "ObjectNumber": )" + std::to_string(number) + "}";
        first = false;
    }
    return s + "]}";
}

std::string sound(const char* name) {
    return R"({"name": ")" + std::string(name) +
           R"(", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]})";
}

// The room in the grid view. `grid_fields` and `home_fields` replace the controllers' references
// when given, for rigs with something missing.
std::string room(const std::string& grid_fields = "", const std::string& home_fields = "") {
    // Rows start off the origin in y and z, and the named rows under moved parents, so that a
    // move of more than the local x shows.
    const char* row_at = R"("position": [0, 2, 1])";
    std::string objects =
        R"({"name": "Grid", "position": [5, 0, 0], "children": [{"name": "main grid buttons", )" +
        std::string(row_at) + "}]}";
    for (int i = 1; i < 8; ++i) {
        objects += R"(, {"name": ")" + std::string(views[i].target) + R"(", "active": false, )" +
                   (i == 1 ? R"("position": [7, 0, 0])" : row_at) + R"(,
            "components": [{"type": ")" +
                   strip_types[i] + R"("}])";
        if (i == 1)
            objects +=
                R"(, "children": [{"name": "Kitchen_items_scroll_grid", )" + std::string(row_at) + "}]";
        objects += "}";
    }
    objects +=
        ", " + sound("Sound1") + ", " + sound("Sound2") + ", " + sound("Sound3") + ", " + sound("HomeSound");
    objects += ", " + arrow("Next", 3, 2) + ", " + arrow("Back", -3, 1);
    std::string grid = grid_fields.empty() ? R"("Kitchen_items_buttons": "Kitchen",
        "Furniture_items_buttons": "Furniture", "Decoration_items_buttons": "Decoration",
        "Washroom_items_buttons": "Washroom", "Classroom_items_buttons": "Classroom",
        "Room_textures_itemss_buttons": "RoomTexture", "Floor_texture_itemss_buttons": "FloorTexture",
        "main_grid_grid_off": "Grid", "next_button": "Next", "back_button": "Back",
        "clicked_sound1": "Sound1", "clicked_sound2": "Sound2", "clicked_sound3": "Sound3")"
                                           : grid_fields;
    objects += R"(, {"name": "Controller", "components": [{"type": "main_grid_scroll", )" + grid + "}]}";
    std::string home = home_fields.empty() ? R"("main_grid1": "Grid", "main_grid2": "Kitchen",
        "main_grid3": "Furniture", "main_grid4": "Decoration", "main_grid5": "Washroom",
        "main_grid6": "Classroom", "main_grid7": "RoomTexture", "main_grid8": "FloorTexture",
        "next_button": "Next", "back_button": "Back", "button_clicked_sound": "HomeSound")"
                                           : home_fields;
    objects += R"(, {"name": "Home", "position": [0, 3, 0], "components": [
        {"type": "BoxCollider", "size": [1, 1, 0.2]}, {"type": "main_grid_home_button", )" +
               home + "}]}";
    return scene_with_camera(objects);
}

struct Room {
    TestWorld tw;
    explicit Room(const std::string& scene = room()) {
        tw.add_scene("room", scene);
        tw.start("room");
    }
    Object& obj(const std::string& path) { return tw.object(path); }
    float x(const std::string& path) { return obj(path).local_position().x; }
    void send(const char* to, const char* handler, std::optional<std::int32_t> arg = std::nullopt) {
        tw.world.send(obj(to), handler, arg);
    }
    // A tap held for a few frames, as a finger does it, then time for the press to finish.
    void tap(const char* arrow_name) {
        tw.touch_down(1, tw.screen_of(obj(arrow_name)));
        tw.step(6);
        tw.touch_up(1);
        tw.step(6);
    }
    void home() {
        tw.mouse_down(tw.screen_of(obj("Home")));
        tw.step();
        tw.mouse_up();
        tw.step();
    }
    // The TouchButton kinds enabled on an arrow.
    std::vector<std::string> enabled_kinds(const char* arrow_name) {
        std::vector<std::string> out;
        for (auto& c : obj(arrow_name).components())
            if (dynamic_cast<game::touch_button::TouchButtonCore*>(c.get()) && c->enabled())
                out.push_back(c->type_name());
        return out;
    }
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (auto& e : tw.recorder.of("sound"))
            out.push_back(e.object);
        return out;
    }
    // What is on screen, for before/after comparisons (the frame and the clock left out).
    Json screen() { return tw.world.dump()["objects"]; }
    std::vector<std::string> faults() {
        std::vector<std::string> out;
        for (auto& l : tw.world.log_lines())
            if (l.rfind("error:", 0) == 0) out.push_back(l);
        return out;
    }
};

} // namespace

// Every paging handler, the grid's and the seven strips', on the same script of presses.
TEST(DecorationPagingTest, TwoPagesForEveryRow) {
    for (auto& v : views) {
        SCOPED_TRACE(v.name);
        Room r;
        r.obj(v.target).set_active(true);

        // Next twice within one move: the second asks for where the row is heading, so the row
        // arrives on time, not later.
        r.send(v.target, v.handler, 2);
        r.tw.run_for(v.seconds / 2);
        EXPECT_NEAR(r.x(v.row), v.second_x / 2, -v.second_x * 0.1) << "linear, over the page time";
        r.send(v.target, v.handler, 2);
        r.tw.run_for(v.seconds / 2 + 0.02);
        EXPECT_FLOAT_EQ(r.x(v.row), v.second_x);
        r.send(v.target, v.handler, 2);
        r.tw.run_for(v.seconds);
        EXPECT_FLOAT_EQ(r.x(v.row), v.second_x) << "next on the second page";

        r.send(v.target, v.handler, 1);
        r.tw.run_for(v.seconds + 0.02);
        EXPECT_FLOAT_EQ(r.x(v.row), 0.0f);
        r.send(v.target, v.handler, 1);
        r.tw.run_for(v.seconds);
        EXPECT_FLOAT_EQ(r.x(v.row), 0.0f) << "back on the first page";

        // Back halfway to the second page: the row turns where it is and ends at 0.
        r.send(v.target, v.handler, 2);
        r.tw.run_for(v.seconds / 2);
        float turned_at = r.x(v.row);
        EXPECT_LT(turned_at, 0.0f);
        EXPECT_GT(turned_at, v.second_x);
        r.send(v.target, v.handler, 1);
        r.tw.step(2); // a request starts at the next advance, with no time gone
        EXPECT_GT(r.x(v.row), turned_at);
        EXPECT_LT(r.x(v.row), 0.0f);
        r.tw.run_for(v.seconds + 0.02);
        EXPECT_FLOAT_EQ(r.x(v.row), 0.0f);
        EXPECT_FLOAT_EQ(r.obj(v.row).local_position().y, 2.0f);
        EXPECT_FLOAT_EQ(r.obj(v.row).local_position().z, 1.0f);
        EXPECT_TRUE(r.faults().empty());
    }
}

TEST(DecorationPagingTest, OnlyOneAndTwoMoveARowAndNothingElseIsLookedUp) {
    for (auto& v : views) {
        SCOPED_TRACE(v.name);
        Room r;
        r.obj(v.target).set_active(true);
        // A row that cannot be found would log a fault if it were looked for; the strips'
        // own objects cannot be hidden without hiding the controller, so they only stay put.
        bool by_name = std::string(v.row).find('/') != std::string::npos;
        if (by_name) r.obj(v.row).set_active(false);
        for (int move : {0, 3, -1, -2, 12}) {
            r.send(v.target, v.handler, move);
            r.tw.run_for(v.seconds);
            EXPECT_FLOAT_EQ(r.x(v.row), 0.0f) << "move " << move;
        }
        r.send(v.target, v.handler); // no number: as 0
        EXPECT_TRUE(r.faults().empty());
        if (by_name) {
            r.send(v.target, v.handler, 2);
            ASSERT_EQ(r.faults().size(), 1u);
            EXPECT_NE(r.faults()[0].find(std::string(v.row).substr(std::string(v.row).find('/') + 1)),
                      std::string::npos)
                << r.faults()[0];
        }
    }
}

// Open each category in the table's order from the grid, page its strip with the real arrows, go
// home, and check the sounds, the views and the arrows on the way.
TEST(DecorationViewsTest, EachCategoryOpensPagesAndGoesHome) {
    Room r;
    std::vector<std::string> only_grid{views[0].kind};
    ASSERT_EQ(r.enabled_kinds("Next"), only_grid);

    std::vector<std::string> expected_sounds;
    for (int i = 1; i < 8; ++i) {
        const ViewCase& v = views[i];
        SCOPED_TRACE(v.name);
        r.send("Controller", v.open);
        expected_sounds.push_back(v.sound);
        EXPECT_TRUE(r.obj(v.target).active_self());
        EXPECT_FALSE(r.obj("Grid").active_self());
        std::vector<std::string> only{v.kind};
        EXPECT_EQ(r.enabled_kinds("Next"), only);
        EXPECT_EQ(r.enabled_kinds("Back"), only);
        for (int j = 1; j < 8; ++j)
            if (j != i) {
                EXPECT_FALSE(r.obj(views[j].target).active_self()) << views[j].name;
            }

        // Nothing moves on opening; the arrows page this strip and never the grid row.
        EXPECT_FLOAT_EQ(r.x(v.row), 0.0f);
        float grid_x = r.x(views[0].row);
        r.tap("Next");
        r.tw.run_for(0.7);
        EXPECT_FLOAT_EQ(r.x(v.row), v.second_x);
        EXPECT_FLOAT_EQ(r.x(views[0].row), grid_x);

        r.home();
        expected_sounds.push_back("HomeSound");
        EXPECT_TRUE(r.obj("Grid").active_self());
        EXPECT_FALSE(r.obj(v.target).active_self());
        EXPECT_EQ(r.enabled_kinds("Next"), only_grid);
        EXPECT_EQ(r.enabled_kinds("Back"), only_grid);

        // Back home, the arrows page the grid row and no strip.
        r.tap(i % 2 ? "Next" : "Back");
        r.tw.run_for(0.4);
        EXPECT_FLOAT_EQ(r.x(views[0].row), i % 2 ? -120.0f : 0.0f);
    }
    EXPECT_EQ(r.sounds(), expected_sounds);
    for (int i = 1; i < 8; ++i)
        EXPECT_FLOAT_EQ(r.x(views[i].row), views[i].second_x) << views[i].name;
    EXPECT_TRUE(r.faults().empty());
}

TEST(DecorationViewsTest, StripKeepsItsPageAcrossHomeAndAnotherCategory) {
    Room r;
    r.send("Controller", "click_on_Furniture_main_button");
    r.tap("Next");
    r.tw.run_for(0.7);
    r.home();
    r.send("Controller", "click_on_Kitchen_main_button");
    EXPECT_FLOAT_EQ(r.x("Kitchen/Kitchen_items_scroll_grid"), 0.0f);
    r.tap("Next");
    r.tw.run_for(0.2); // home in the middle of the kitchen row's move: it goes on while hidden
    r.home();
    r.send("Controller", "click_on_Furniture_main_button");
    EXPECT_FLOAT_EQ(r.x("Furniture"), -465.0f);
    r.tap("Back");
    r.tw.run_for(0.7);
    EXPECT_FLOAT_EQ(r.x("Furniture"), 0.0f);
    r.home();
    r.send("Controller", "click_on_Kitchen_main_button");
    EXPECT_FLOAT_EQ(r.x("Kitchen/Kitchen_items_scroll_grid"), -585.0f);
}

TEST(DecorationViewsTest, HomeInTheGridViewChangesNothing) {
    Room r;
    r.tap("Next");
    r.tw.run_for(0.4);
    Json before = r.screen();
    r.home();
    EXPECT_TRUE(r.sounds().empty());
    EXPECT_TRUE(r.screen() == before);
}

TEST(DecorationStripsTest, ClickOnButtonOnlyLogs) {
    struct Case {
        const char* strip;
        const char* line; // nullptr: the controller has no such handler
    } cases[] = {
        {"Kitchen", nullptr},
        {"Furniture", "working for ahead"},
        {"Decoration", "working for ahead"},
        {"Washroom", "working for ahead"},
        {"Classroom", "working for ahead"},
        {"RoomTexture", "working for ahead"},
        {"FloorTexture", "worki222222"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.strip);
        Room r;
        r.obj(c.strip).set_active(true);
        Json before = r.screen();
        r.send(c.strip, "click_on_button");
        r.tw.step();
        EXPECT_TRUE(r.screen() == before);
        ASSERT_FALSE(r.tw.world.log_lines().empty());
        if (c.line) {
            EXPECT_EQ(r.tw.world.log_lines().back(), c.line);
        } else {
            EXPECT_NE(r.tw.world.log_lines().back().find("has no receiver"), std::string::npos);
        }
    }
}

// A missing reference stops the handler at the step that needs it; the steps before stay done.
TEST(DecorationFaultsTest, MissingReferenceStopsAtItsStep) {
    {
        SCOPED_TRACE("grid controller without the grid");
        Room r(room(R"("Kitchen_items_buttons": "Kitchen", "next_button": "Next", "back_button": "Back",
            "clicked_sound1": "Sound1")"));
        r.send("Controller", "click_on_Kitchen_main_button");
        EXPECT_EQ(r.sounds(), std::vector<std::string>{"Sound1"});
        EXPECT_TRUE(r.obj("Kitchen").active_self());
        EXPECT_TRUE(r.obj("Grid").active_self());
        EXPECT_EQ(r.enabled_kinds("Next"), std::vector<std::string>{views[0].kind});
        ASSERT_EQ(r.faults().size(), 1u);
        EXPECT_NE(r.faults()[0].find("main_grid_grid_off"), std::string::npos) << r.faults()[0];
        r.send("Controller", "click_on_Furniture_main_button"); // no sound: nothing happens
        EXPECT_EQ(r.sounds().size(), 1u);
        EXPECT_FALSE(r.obj("Furniture").active_self());
    }
    {
        SCOPED_TRACE("home without its third strip and its back arrow");
        Room r(room("", R"("main_grid1": "Grid", "main_grid2": "Kitchen", "main_grid4": "Decoration",
            "next_button": "Next", "button_clicked_sound": "HomeSound")"));
        r.obj("Grid").set_active(false);
        r.obj("Kitchen").set_active(true);
        r.obj("Decoration").set_active(true);
        r.home();
        EXPECT_EQ(r.sounds(), std::vector<std::string>{"HomeSound"});
        EXPECT_TRUE(r.obj("Grid").active_self());
        EXPECT_FALSE(r.obj("Kitchen").active_self());
        EXPECT_TRUE(r.obj("Decoration").active_self());
        ASSERT_EQ(r.faults().size(), 1u);
        EXPECT_NE(r.faults()[0].find("main_grid3"), std::string::npos) << r.faults()[0];
    }
    {
        SCOPED_TRACE("arrow switch without the back arrow");
        Room r(room(R"("Kitchen_items_buttons": "Kitchen", "main_grid_grid_off": "Grid",
            "next_button": "Next", "clicked_sound1": "Sound1")"));
        r.send("Controller", "click_on_Kitchen_main_button");
        // The grid kind went off on the next arrow, then the switch stopped.
        EXPECT_TRUE(r.enabled_kinds("Next").empty());
        EXPECT_EQ(r.enabled_kinds("Back"), std::vector<std::string>{views[0].kind});
        ASSERT_EQ(r.faults().size(), 1u);
        EXPECT_NE(r.faults()[0].find("back_button"), std::string::npos) << r.faults()[0];
    }
}
