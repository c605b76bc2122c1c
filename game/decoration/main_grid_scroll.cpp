/*
 * Two separate jobs share this controller. Paging turns a button's number into a tween of the
 * category row, while the seven click handlers each pass their own sound, strip and view to one
 * common routine, open. The controller keeps no record of the page or the open category: that
 * lives in the row's position and in which objects are active.
 */
#include "game/decoration/main_grid_scroll.h"

#include "engine/audio.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/decoration/paging.h"

namespace game::decoration {

namespace {
// Negative because the second page is reached by moving the row left.
constexpr float grid_second_page_x = -120; // local units: one page of the category row
constexpr double grid_page_seconds = 0.3;
} // namespace

void main_grid_scroll::describe(engine::ComponentInfo<main_grid_scroll>& info) {
    using G = main_grid_scroll;
    // Scene data and buttons refer to these strings, so their spelling, odd ones included, must
    // stay as the scenes have it even if a member is renamed.
    info.field("Kitchen_items_buttons", &G::Kitchen_items_buttons)
        .field("Furniture_items_buttons", &G::Furniture_items_buttons)
        .field("Decoration_items_buttons", &G::Decoration_items_buttons)
        .field("Washroom_items_buttons", &G::Washroom_items_buttons)
        .field("Classroom_items_buttons", &G::Classroom_items_buttons)
        .field("Room_textures_itemss_buttons", &G::Room_textures_itemss_buttons)
        .field("Floor_texture_itemss_buttons", &G::Floor_texture_itemss_buttons)
        .field("main_grid_grid_off", &G::main_grid_grid_off)
        .field("next_button", &G::next_button)
        .field("back_button", &G::back_button)
        .field("clicked_sound1", &G::clicked_sound1)
        .field("clicked_sound2", &G::clicked_sound2)
        .field("clicked_sound3", &G::clicked_sound3)
        .handler("maingridscroll1", &G::maingridscroll1)
        .handler("click_on_Kitchen_main_button", &G::click_on_Kitchen_main_button)
        .handler("click_on_Furniture_main_button", &G::click_on_Furniture_main_button)
        .handler("click_on_Decoration_main_button", &G::click_on_Decoration_main_button)
        .handler("click_on_Washroom_main_button", &G::click_on_Washroom_main_button)
        .handler("click_on_Classroom_main_button", &G::click_on_Classroom_main_button)
        .handler("click_on_Room_texture_main_button", &G::click_on_Room_texture_main_button)
        .handler("click_on_Floor_texturee_main_button", &G::click_on_Floor_texturee_main_button);
}

void main_grid_scroll::maingridscroll1(int move) {
    float x = 0;
    if (!page_target(move, grid_second_page_x, x)) return;
    // Looked up only once the number is known to be a page, so another number cannot fault on a
    // missing row.
    auto& row = engine::need(world().find("main grid buttons"), "active object \"main grid buttons\"");
    // The row moves, but the completion is addressed to this controller's object.
    move_row(row, x, grid_page_seconds, object());
}

// Each name travels beside its pointer so that a fault can say which field is missing.
void main_grid_scroll::open(engine::AudioSource* sound, const char* sound_field, engine::Object* strip,
                            const char* strip_field, View view) {
    engine::need(sound, sound_field).play();
    engine::need(strip, strip_field).set_active(true);
    // Hidden only after the strip is shown, so a missing strip faults with the grid still on
    // screen. A missing arrow faults later, with the strip already open.
    engine::need(main_grid_grid_off, "main_grid_grid_off").set_active(false);
    switch_arrows(next_button, back_button, view);
}

// The sound, the strip, their names and the view must all agree: a wrong view would show one strip
// while the arrows page another.
void main_grid_scroll::click_on_Kitchen_main_button() {
    open(clicked_sound1, "clicked_sound1", Kitchen_items_buttons, "Kitchen_items_buttons", View::kitchen);
}

void main_grid_scroll::click_on_Furniture_main_button() {
    open(clicked_sound2, "clicked_sound2", Furniture_items_buttons, "Furniture_items_buttons",
         View::furniture);
}

void main_grid_scroll::click_on_Decoration_main_button() {
    open(clicked_sound3, "clicked_sound3", Decoration_items_buttons, "Decoration_items_buttons",
         View::decoration);
}

void main_grid_scroll::click_on_Washroom_main_button() {
    open(clicked_sound1, "clicked_sound1", Washroom_items_buttons, "Washroom_items_buttons", View::washroom);
}

void main_grid_scroll::click_on_Classroom_main_button() {
    open(clicked_sound2, "clicked_sound2", Classroom_items_buttons, "Classroom_items_buttons",
         View::classroom);
}

void main_grid_scroll::click_on_Room_texture_main_button() {
    open(clicked_sound3, "clicked_sound3", Room_textures_itemss_buttons, "Room_textures_itemss_buttons",
         View::room_texture);
}

// The strip's field name has a double s and the handler's a double e; both are also registered as
// strings in describe.
void main_grid_scroll::click_on_Floor_texturee_main_button() {
    open(clicked_sound1, "clicked_sound1", Floor_texture_itemss_buttons, "Floor_texture_itemss_buttons",
         View::floor_texture);
}

} // namespace game::decoration
