// A made-up eighth category, "Playroom", added as one row of the category table: its strip
// controller, its arrows' kind and the grid's field and handler exist by that row alone, and a room
// built from the table's rows opens it, pages it and leaves it for the grid like any other.
#include "../../support/test_world.h"
#include "engine/object.h"
#include "game/categories.h"
#include "game/touch_button/touch_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

constexpr std::size_t playroom = game::category_index("Playroom");
static_assert(game::category_count == 8 && playroom == 7, "the test build's table has the eighth row last");

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The grid, a strip per row, three sounds, the two arrows with a kind per view, the controller and
// the home button: every name from the table.
std::string room() {
    std::string objects = R"({"name": "Grid", "children": [{"name": "main grid buttons"}]})";
    std::string grid = R"("main_grid_grid_off": "Grid", "next_button": "Next", "back_button": "Back",
        "clicked_sound1": "Sound1", "clicked_sound2": "Sound2", "clicked_sound3": "Sound3")";
    std::string home = R"("main_grid1": "Grid", "next_button": "Next", "back_button": "Back",
        "button_clicked_sound": "Sound1")";
    std::string next =
        R"({"type": "BoxCollider", "size": [1, 1, 0.2]}, {"type": "main_grid_scroll_TouchButton",
        "targetObject": "Controller", "TouchUp": "maingridscroll1", "ObjectNumber": 2})";
    for (std::size_t k = 0; k < game::category_count; ++k) {
        const game::CategoryRow& row = game::categories[k];
        const std::string name = row.name;
        objects += ", {\"name\": " + quoted(name) + R"(, "active": false, "components": [{"type": )" +
                   quoted(row.strip) + "}]";
        if (row.paged_row) objects += R"(, "children": [{"name": )" + quoted(row.paged_row) + "}]";
        objects += "}";
        grid += ", " + quoted(row.grid_field) + ": " + quoted(name);
        home += ", " + quoted("main_grid" + std::to_string(k + 2)) + ": " + quoted(name);
        next += ", {\"type\": " + quoted(row.arrow_kind) + R"(, "enabled": false, "targetObject": )" +
                quoted(name) + R"(, "TouchUp": )" + quoted(row.paging) + R"(, "ObjectNumber": 2})";
    }
    for (const char* sound : {"Sound1", "Sound2", "Sound3"})
        objects += R"(, {"name": ")" + std::string(sound) +
                   R"(", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]})";
    objects += R"(, {"name": "Next", "position": [3, -3, 0], "components": [)" + next + "]}";
    std::string back = next;
    for (std::size_t at = back.find("\"ObjectNumber\": 2"); at != std::string::npos;
         at = back.find("\"ObjectNumber\": 2", at + 1))
        back[at + 16] = '1';
    objects += R"(, {"name": "Back", "position": [-3, -3, 0], "components": [)" + back + "]}";
    objects += R"(, {"name": "Controller", "components": [{"type": "main_grid_scroll", )" + grid + "}]}";
    objects += R"(, {"name": "Home", "position": [0, 3, 0], "components": [
        {"type": "BoxCollider", "size": [1, 1, 0.2]}, {"type": "main_grid_home_button", )" +
               home + "}]}";
    return scene_with_camera(objects);
}

std::vector<std::string> enabled_kinds(Object& arrow) {
    std::vector<std::string> out;
    for (auto& c : arrow.components())
        if (dynamic_cast<game::touch_button::TouchButtonCore*>(c.get()) && c->enabled())
            out.push_back(c->type_name());
    return out;
}

} // namespace

TEST(EighthCategory, OneTableRowOpensPagesAndLeavesItsStrip) {
    TestWorld tw;
    tw.add_scene("room", room());
    tw.start("room");
    for (auto& line : tw.world.log_lines())
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
    Object& strip = tw.object("Playroom");

    tw.world.send(tw.object("Controller"), "click_on_Playroom_main_button");
    EXPECT_TRUE(strip.active_self());
    EXPECT_FALSE(tw.object("Grid").active_self());
    ASSERT_EQ(tw.recorder.of("sound").size(), 1u);
    EXPECT_EQ(tw.recorder.of("sound")[0].object, "Sound2");
    EXPECT_EQ(enabled_kinds(tw.object("Next")),
              std::vector<std::string>{"Playroom_items_buttons_TouchButton"});
    EXPECT_EQ(enabled_kinds(tw.object("Back")),
              std::vector<std::string>{"Playroom_items_buttons_TouchButton"});

    // The next arrow pages the new strip to its second page, in its row's time.
    tw.touch_down(1, tw.screen_of(tw.object("Next")));
    tw.step(6);
    tw.touch_up(1);
    tw.step(60);
    EXPECT_FLOAT_EQ(strip.local_position().x, game::categories[playroom].second_page_x);
    tw.world.send(strip, "click_on_button");
    EXPECT_EQ(tw.world.log_lines().back(), "working for ahead");

    // Home hides it with the others and gives the arrows back to the grid.
    tw.mouse_down(tw.screen_of(tw.object("Home")));
    tw.step();
    tw.mouse_up();
    tw.step();
    EXPECT_FALSE(strip.active_self());
    EXPECT_TRUE(tw.object("Grid").active_self());
    EXPECT_EQ(enabled_kinds(tw.object("Next")), std::vector<std::string>{"main_grid_scroll_TouchButton"});
}
