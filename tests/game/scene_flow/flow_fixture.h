// The game's four scenes in a headless world, with pointer helpers in scene terms.
#pragma once

#include "../../support/test_world.h"

#include "engine/sprite.h"
#include "game/scene_flow/doll_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace flow_test {

// The chosen-doll flags outlive every world; a test that needs a fresh process starts here.
inline void forget_doll_choice() {
    using namespace game::scene_flow;
    select_doll_1::clicked_on_doll_1 = false;
    select_doll_2::clicked_on_doll_2 = false;
    select_doll_3::clicked_on_doll_3 = false;
    select_doll_4::clicked_on_doll_4 = false;
    select_doll_5::clicked_on_doll_5 = false;
}

inline std::vector<bool> doll_flags() {
    using namespace game::scene_flow;
    return {select_doll_1::clicked_on_doll_1, select_doll_2::clicked_on_doll_2,
            select_doll_3::clicked_on_doll_3, select_doll_4::clicked_on_doll_4,
            select_doll_5::clicked_on_doll_5};
}

struct Flow : ::testing::Test {
    std::unique_ptr<test_support::TestWorld> t;

    // Also called again by table tests for a fresh world per case.
    void SetUp() override {
        forget_doll_choice();
        t = std::make_unique<test_support::TestWorld>(DOLLROOM_ASSETS);
        t->add_scene_file("startup", "scenes/startup.json");
        t->add_scene_file("main", "scenes/main.json");
        t->add_scene_file("doll selection", "scenes/doll_selection.json");
        t->add_scene_file("playing scene", "scenes/playing_scene.json");
    }

    engine::World& world() { return t->world; }
    std::string scene() { return t->world.scene_name(); }
    engine::Object& at(const std::string& path) { return t->object(path); }

    // Pointer helpers: each runs the frame that sees the event.
    void press(const std::string& path) {
        t->mouse_down(t->screen_of(at(path)));
        t->step();
    }
    void release() {
        t->mouse_up();
        t->step();
    }
    void click(const std::string& path) {
        press(path);
        release();
    }
    // Loads a scene by name and runs until it is in place.
    void go(const std::string& name) { t->start(name); }

    // The frames in which a scene started, for one name.
    std::vector<std::uint64_t> scene_frames(const std::string& name) {
        std::vector<std::uint64_t> out;
        for (auto& e : t->recorder.of("scene"))
            if (e.text == name) out.push_back(e.frame);
        return out;
    }
    // "kind text" of the url, log and sound events from index `from` on.
    std::vector<std::string> steps_since(std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < t->recorder.events.size(); ++i) {
            auto& e = t->recorder.events[i];
            if (e.kind == "url" || e.kind == "log" || e.kind == "sound") out.push_back(e.kind + " " + e.text);
        }
        return out;
    }
    std::vector<std::string> shown_dolls() {
        std::vector<std::string> out;
        for (int k = 1; k <= 5; ++k)
            if (at("Dolls/Doll " + std::to_string(k)).active_self())
                out.push_back("Doll " + std::to_string(k));
        return out;
    }
};

} // namespace flow_test
