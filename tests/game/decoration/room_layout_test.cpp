// The room as the child sees it with a whole category placed: every item of the category pressed
// as often as its cap allows (three at most), then the frame the game draws is read back. Every
// item must be mostly visible, stand where things stand, and lie inside what the window shows
// above the bar, spread over its whole width; the doll stays uncovered. The bounds come from the running game
// (the camera, the floor and the bar as drawn) and the few things that hang on a wall are this test's own
// list, so a wrong starting place in the scene's tables cannot pass by being copied here.
#include "../../support/test_world.h"
#include "engine/camera.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "game/scene_flow/doll_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

const char* const categories[] = {"Kitchen", "Furniture", "Decoration", "Washroom", "Classroom"};

// Things that hang on the wall or from the ceiling rather than stand.
const std::set<std::string> hanging = {"Cupboard", "Wall Shelf", "Picture Frame", "Clock",
                                       "Bunting",  "Balloons",   "Mirror",        "Blackboard"};

// Pictures of small things standing on a shelf of their own (made with the room's scene).
constexpr const char* on_shelf = "art/items/on_shelf/";

constexpr float mostly = 0.6f;    // share of an item's picture that must show
constexpr float feet_band = 0.2f; // the lowest part of a standing thing: its feet, which must show
constexpr float touch = 0.08f;    // world units: how near a bottom must be to what carries it

struct Rect {
    float left, bottom, right, top; // world units, y up
    float area() const { return std::max(0.0f, right - left) * std::max(0.0f, top - bottom); }
};

// The world rectangle of an object's picture (no rotation in the room).
Rect picture(const Object& o) {
    const auto* f = o.get<Sprite>()->frame();
    Vec3 p = o.world_position();
    Vec3 s = o.world_matrix().vector({1, 1, 0});
    float w = f->size.x * std::abs(s.x) / 2, h = f->size.y * std::abs(s.y) / 2;
    return {p.x - w, p.y - h, p.x + w, p.y + h};
}

// A draw item's rectangle, back in world units through the camera.
Rect world_rect(const Camera& camera, const DrawItem& d) {
    Vec3 a = camera.screen_to_world(d.corners[0], 10), b = camera.screen_to_world(d.corners[2], 10);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The share of `r` that no rectangle of `over` covers, sampled on a grid.
float uncovered(const Rect& r, const std::vector<Rect>& over) {
    constexpr int n = 40;
    int free = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x = r.left + (r.right - r.left) * (float(i) + 0.5f) / n;
            float y = r.bottom + (r.top - r.bottom) * (float(j) + 0.5f) / n;
            free += std::none_of(over.begin(), over.end(), [&](const Rect& o) {
                return x > o.left && x < o.right && y > o.bottom && y < o.top;
            });
        }
    return float(free) / (n * n);
}

struct RoomLayout : ::testing::TestWithParam<Vec2> {
    std::unique_ptr<test_support::TestWorld> world;

    void SetUp() override { game::scene_flow::select_doll_2::clicked_on_doll_2 = true; }
    void TearDown() override { game::scene_flow::select_doll_2::clicked_on_doll_2 = false; }

    // A fresh room with one category placed in full.
    test_support::TestWorld& room_with(const std::string& category) {
        world = std::make_unique<test_support::TestWorld>(DOLLROOM_ASSETS);
        auto& t = *world;
        t.backend.set_screen_size(GetParam());
        t.add_scene_file("playing scene", "scenes/playing_scene.json");
        t.start("playing scene");
        t.run_for(2.1); // the loading overlay goes
        Object& spawner = t.object(category + " Spawner");
        for (int k = 1; k <= 11; ++k)
            for (int press = 0; press < 3; ++press)
                t.world.send(spawner, "item_" + std::to_string(k));
        t.step();
        return t;
    }
};

TEST_P(RoomLayout, EveryCategoryPlacedInFullShowsEveryItemStandingAndTheDollFree) {
    for (const char* category : categories) {
        SCOPED_TRACE(category);
        auto& t = room_with(category);
        const Camera& camera = *t.object("Main Camera").get<Camera>();
        const Rect floor = picture(t.object("Room/Floor"));
        const float bar_top = picture(t.object("Bar")).top;
        // What this window shows: the camera's height, and as much to each side as its shape gives.
        const Vec3 eye = t.object("Main Camera").world_position();
        const Vec2 shape = GetParam();
        const float half_h = camera.size,
                    half_w = std::max(camera.min_half_width, camera.size * shape.x / shape.y);
        const Rect room{eye.x - half_w, bar_top, eye.x + half_w, eye.y + half_h};

        std::vector<DrawItem> drawn = t.world.draw_list();
        std::vector<Rect> rects;
        for (const DrawItem& d : drawn)
            rects.push_back(world_rect(camera, d));

        Object& items = t.object(std::string(category) + " Items");
        // One look per item: its copies lie under it, at its place.
        std::set<std::string> seen;
        for (const Object* item : items.children()) {
            if (!item->active_self()) continue;
            const std::string& image = item->get<Sprite>()->frame()->image;
            if (!seen.insert(image).second) continue;
            const std::string& name = item->name();
            // Its topmost drawing (the template, lifted over its copies) and what is drawn over it.
            auto top = std::find_if(drawn.rbegin(), drawn.rend(),
                                    [&](const DrawItem& d) { return d.image && *d.image == image; });
            ASSERT_NE(top, drawn.rend()) << name << " is not drawn";
            std::vector<Rect> over;
            for (auto it = top.base(); it != drawn.end(); ++it)
                if (it->image && *it->image != image) over.push_back(rects[it - drawn.begin()]);

            Rect r = picture(*item);
            EXPECT_GE(uncovered(r, over), mostly) << name << " is mostly hidden";
            EXPECT_TRUE(r.left >= room.left - touch && r.right <= room.right + touch &&
                        r.bottom >= room.bottom - touch && r.top <= room.top + touch)
                << name << " starts outside what the window shows of the room";

            // What it stands on: the floor, the wall it hangs on, or a shelf drawn with it (its
            // picture is then one of the pictures of things on their shelves), which hangs.
            bool on_wall = r.bottom >= floor.top - touch;
            bool on_floor = r.bottom >= bar_top - touch && r.bottom <= floor.top + touch;
            if (hanging.count(name) || image.find(on_shelf) != std::string::npos) {
                EXPECT_TRUE(on_wall) << name << " should hang on the wall";
            } else {
                EXPECT_TRUE(on_floor) << name << " stands on nothing (bottom at " << r.bottom << ")";
                Rect feet{r.left, r.bottom, r.right, r.bottom + (r.top - r.bottom) * feet_band};
                EXPECT_GE(uncovered(feet, over), 0.7f)
                    << name << "'s feet are hidden: it seems to stand on what is in front";
            }
        }
        EXPECT_EQ(seen.size(), 11u);

        // The width is used: the category (and the doll, in her corner) reaches into the outer sixth
        // of the room on both sides.
        float leftmost = room.right, rightmost = room.left;
        std::vector<const Object*> shown(items.children().begin(), items.children().end());
        for (const Object* doll : t.object("Dolls").children())
            shown.push_back(doll);
        for (const Object* item : shown)
            if (item->active_self()) {
                leftmost = std::min(leftmost, picture(*item).left);
                rightmost = std::max(rightmost, picture(*item).right);
            }
        const float sixth = (room.right - room.left) / 6;
        EXPECT_LT(leftmost, room.left + sixth) << "bare wall on the left";
        EXPECT_GT(rightmost, room.right - sixth) << "bare wall on the right";

        // The doll is drawn under the items: none may cover her.
        std::vector<Rect> item_rects;
        for (const Object* item : items.children())
            if (item->active_self()) item_rects.push_back(picture(*item));
        for (const Object* doll : t.object("Dolls").children())
            if (doll->active_self()) {
                EXPECT_GE(uncovered(picture(*doll), item_rects), 0.95f) << "the doll is covered";
            }
    }
}

// Every item of every category placed, in the order a child takes the categories: what hangs on
// the wall is drawn under what lies on the floor, that under what stands, and nothing placed is
// drawn over the doll, whatever was placed last.
TEST(RoomLayers, WallThingsUnderFloorCoveringsUnderStandingThingsUnderTheDoll) {
    game::scene_flow::select_doll_2::clicked_on_doll_2 = true;
    test_support::TestWorld t{DOLLROOM_ASSETS};
    t.add_scene_file("playing scene", "scenes/playing_scene.json");
    t.start("playing scene");
    t.run_for(2.1);
    for (const char* category : categories)
        for (int k = 1; k <= 11; ++k)
            t.world.send(t.object(std::string(category) + " Spawner"), "item_" + std::to_string(k));
    t.step();
    game::scene_flow::select_doll_2::clicked_on_doll_2 = false;

    const std::set<std::string> lying = {"Rug", "Bath Mat"};
    // The rank of what a thing is, by the name of its picture.
    std::map<std::string, int> rank_of_image;
    for (const char* category : categories)
        for (const Object* item : t.object(std::string(category) + " Items").children()) {
            const std::string& image = item->get<Sprite>()->frame()->image;
            // The template comes before its copies, which carry its name with " (copy)".
            rank_of_image.emplace(image,
                                  hanging.count(item->name()) || image.find(on_shelf) != std::string::npos ? 0
                                  : lying.count(item->name())                                              ? 1
                                                              : 2);
        }
    for (const Object* doll : t.object("Dolls").children())
        rank_of_image[doll->get<Sprite>()->frame()->image] = 3;
    const char* kinds[] = {"a wall thing", "a floor covering", "a standing thing", "the doll"};
    int highest = -1;
    std::string last;
    for (const DrawItem& d : t.world.draw_list()) {
        auto r = rank_of_image.find(*d.image);
        if (r == rank_of_image.end()) continue;
        EXPECT_GE(r->second, highest) << *d.image << " (" << kinds[r->second] << ") is drawn over " << last
                                      << " (" << kinds[std::max(highest, 0)] << ")";
        if (r->second >= highest) {
            highest = r->second;
            last = *d.image;
        }
    }
    EXPECT_EQ(highest, 3) << "the doll is drawn";
}

// What a child wants to put somewhere stays where she drops it: the teddy bear in the bed, the
// duck in the bath. (Both used to hop back after every drag.)
TEST(RoomLayers, TheToysStayWhereTheyAreDropped) {
    struct Case {
        const char* category;
        int k;
        const char* item;
    } cases[] = {{"Decoration", 3, "Teddy Bear"}, {"Washroom", 5, "Rubber Duck"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        test_support::TestWorld t{DOLLROOM_ASSETS};
        t.add_scene_file("playing scene", "scenes/playing_scene.json");
        t.start("playing scene");
        t.run_for(2.1);
        t.world.send(t.object(std::string(c.category) + " Spawner"), "item_" + std::to_string(c.k));
        t.run_for(0.5);
        Object& item = t.object(std::string(c.category) + " Items/" + c.item);
        const Camera& camera = *t.world.main_camera();
        const Vec3 from = item.world_position();
        const Vec3 grab = camera.screen_to_world(t.screen_of(item), 10);
        t.touch_down(1, t.screen_of(item));
        t.step();
        for (int i = 1; i <= 10; ++i) {
            t.touch_move(1, camera.world_to_screen(grab + Vec3{0.2f * float(i), 0.1f * float(i), 0}));
            t.step();
        }
        const Vec3 dropped = item.world_position();
        ASSERT_GT(dropped.x - from.x, 1.5f) << "it followed the finger";
        t.touch_up(1);
        t.run_for(1);
        EXPECT_NEAR(item.world_position().x, dropped.x, 1e-3f);
        EXPECT_NEAR(item.world_position().y, dropped.y, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoomLayout,
                         ::testing::Values(Vec2{1280, 720}, Vec2{1024, 768}, Vec2{2560, 1080},
                                           Vec2{2400, 1080}),
                         [](const auto& shape) {
                             return std::to_string(int(shape.param.x)) + "x" +
                                    std::to_string(int(shape.param.y));
                         });

} // namespace

namespace {

// The room's area follows the window: an item at the side of a 21:9 room comes back into view
// when the window turns 4:3 (a tablet in split screen, a window made narrower), and goes nowhere
// when it widens again.
TEST(RoomArea, ItemsAtTheSideComeBackWhenTheWindowNarrows) {
    test_support::TestWorld t{DOLLROOM_ASSETS};
    t.backend.set_screen_size({2560, 1080});
    t.add_scene_file("playing scene", "scenes/playing_scene.json");
    t.start("playing scene");
    t.run_for(2.1);
    t.world.send(t.object("Furniture Spawner"), "item_1");
    Object& bed = t.object("Furniture Items/Bed");
    bed.set_world_position({10, -1, 0});
    t.step();
    EXPECT_NEAR(bed.world_position().x, 10, 1e-4) << "inside what 21:9 shows";

    t.backend.set_screen_size({1024, 768});
    t.step();
    const auto* box = bed.get<BoxCollider>();
    float half_w = t.object("Main Camera").get<Camera>()->half_extent().x;
    EXPECT_LE(bed.world_position().x + box->center.x + box->size.x / 2, half_w + 1e-4);
    EXPECT_GT(bed.world_position().x, 4) << "moved in no further than it must";
    float y = bed.world_position().y;

    Vec3 kept = bed.world_position();
    t.backend.set_screen_size({2560, 1080});
    t.step();
    EXPECT_NEAR(bed.world_position().x, kept.x, 1e-4);
    EXPECT_NEAR(bed.world_position().y, y, 1e-4);
}

} // namespace
