// main_grid_scroll: the category grid's controller in the playing scene.
//
// It pages the category row ("main grid buttons", found by name at each press) between its two
// pages, 120 local units apart, and opens a category: click sound, the category's strip shown, the
// grid hidden, the arrows switched to that category. It does nothing at scene start or per frame;
// everything happens in handlers the scene's buttons reach by name. It never moves a strip and
// never sets up the starting view: the scene data starts in the grid view.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "game/decoration/arrows.h"

namespace engine {
class AudioSource;
}

namespace game::decoration {

class main_grid_scroll final : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<main_grid_scroll>& info);

    // Designer fields (scene data keys are the field names); all default to none.
    // The seven strips, shown when their category opens.
    engine::Object* Kitchen_items_buttons = nullptr;
    engine::Object* Furniture_items_buttons = nullptr;
    engine::Object* Decoration_items_buttons = nullptr;
    engine::Object* Washroom_items_buttons = nullptr;
    engine::Object* Classroom_items_buttons = nullptr;
    engine::Object* Room_textures_itemss_buttons = nullptr;
    engine::Object* Floor_texture_itemss_buttons = nullptr;
    engine::Object* main_grid_grid_off = nullptr; // the grid, hidden when a category opens
    engine::Object* next_button = nullptr;        // the arrows, each with eight TouchButton kinds
    engine::Object* back_button = nullptr;
    // Category clicks: 1 kitchen, washroom, floor texture; 2 furniture, classroom; 3 decoration,
    // room texture.
    engine::AudioSource* clicked_sound1 = nullptr;
    engine::AudioSource* clicked_sound2 = nullptr;
    engine::AudioSource* clicked_sound3 = nullptr;

    // Pages the category row: 2 to x -120, 1 to x 0, in 0.3 s; other numbers do nothing.
    void maingridscroll1(int move);

    void click_on_Kitchen_main_button();
    void click_on_Furniture_main_button();
    void click_on_Decoration_main_button();
    void click_on_Washroom_main_button();
    void click_on_Classroom_main_button();
    void click_on_Room_texture_main_button();
    void click_on_Floor_texturee_main_button();

  private:
    // Sound, strip shown, grid hidden, arrows to `view`; stops at the first missing reference.
    void open(engine::AudioSource* sound, const char* sound_field, engine::Object* strip,
              const char* strip_field, View view);
};

} // namespace game::decoration
