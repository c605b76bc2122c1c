#include "engine/input.h"

#include <gtest/gtest.h>

using namespace engine;
using K = InputEvent::Kind;

namespace {

std::string phases(const Input& in) {
    std::string s;
    for (auto& t : in.touches()) {
        const char* names[] = {"began", "moved", "stationary", "ended", "cancelled"};
        s += (s.empty() ? "" : " ") + std::to_string(t.finger_id) + ":" + names[static_cast<int>(t.phase)];
    }
    return s;
}

} // namespace

TEST(InputTest, TouchPhasesOverFrames) {
    // Each row is one frame's events and the touch list that results.
    struct Frame {
        std::vector<InputEvent> events;
        const char* touches;
    } frames[] = {
        {{{K::finger_down, 70, {1, 1}}}, "0:began"},
        {{}, "0:stationary"},
        {{{K::finger_down, 80, {5, 5}}, {K::finger_move, 70, {2, 2}}}, "0:moved 1:began"},
        {{{K::finger_up, 70, {2, 2}}}, "0:ended 1:stationary"},
        {{{K::finger_down, 90, {3, 3}}}, "1:stationary 0:began"}, // the lowest free id again
        {{{K::finger_cancel, 80, {}}}, "1:cancelled 0:stationary"},
        {{}, "0:stationary"},
        // A touch that begins and ends in one frame is seen as began, then ended.
        {{{K::finger_down, 99, {4, 4}}, {K::finger_up, 99, {4, 4}}}, "0:stationary 1:began"},
        {{}, "0:stationary 1:ended"},
        {{}, "0:stationary"},
    };
    Input in;
    int n = 0;
    for (auto& f : frames) {
        in.apply(f.events);
        EXPECT_EQ(phases(in), f.touches) << "frame " << n;
        ++n;
    }
}

TEST(InputTest, MousePressesAndReleasesEachGetAFrameInTheirOrder) {
    Input in;
    in.apply({{K::mouse_down, 0, {10, 20}}, {K::mouse_up, 0, {30, 40}}});
    EXPECT_TRUE(in.mouse_went_down());
    EXPECT_TRUE(in.mouse_held());
    EXPECT_EQ(in.mouse_position().x, 10);
    in.apply({});
    EXPECT_FALSE(in.mouse_went_down());
    EXPECT_FALSE(in.mouse_held());
    EXPECT_TRUE(in.mouse_went_up());
    EXPECT_EQ(in.mouse_position().x, 30);
    in.apply({});
    EXPECT_FALSE(in.mouse_went_up());

    // A quick second click: its press waits for the frame after the first click's release.
    in.apply({{K::mouse_down, 0, {1, 1}}});
    in.apply({{K::mouse_up, 0, {2, 2}}, {K::mouse_down, 0, {3, 3}}, {K::mouse_up, 0, {4, 4}}});
    EXPECT_TRUE(in.mouse_went_up());
    EXPECT_FALSE(in.mouse_went_down());
    EXPECT_EQ(in.mouse_position().x, 2);
    in.apply({});
    EXPECT_TRUE(in.mouse_went_down());
    EXPECT_FALSE(in.mouse_went_up());
    EXPECT_EQ(in.mouse_position().x, 3);
    in.apply({});
    EXPECT_TRUE(in.mouse_went_up());
    EXPECT_EQ(in.mouse_position().x, 4);
}

TEST(InputTest, CancellingLetsGoOfEveryPointerBeforeTheNextFramesOwnEvents) {
    Input in;
    in.apply({{K::mouse_down, 0, {10, 20}},
              {K::finger_down, 70, {1, 1}},
              {K::finger_down, 80, {2, 2}},
              {K::finger_up, 80, {2, 2}}}); // finger 80's release waits a frame
    in.cancel_pointers();
    // The releases were lost; what comes next is a new click and finger 70 pressing again.
    in.apply({{K::mouse_down, 0, {30, 40}}, {K::finger_down, 70, {5, 5}}, {K::finger_up, 71, {}}});
    EXPECT_EQ(phases(in), "0:cancelled 1:cancelled 2:began");
    EXPECT_TRUE(in.mouse_went_up());
    EXPECT_FALSE(in.mouse_went_down());
    EXPECT_EQ(in.mouse_position().x, 10); // released where it was
    in.apply({});
    EXPECT_EQ(phases(in), "2:stationary"); // nothing stale came back
    EXPECT_TRUE(in.mouse_went_down());
    EXPECT_EQ(in.mouse_position().x, 30);
    in.cancel_pointers(); // with nothing held since the last cancel but the mouse
    in.apply({});
    EXPECT_EQ(phases(in), "2:cancelled");
    EXPECT_TRUE(in.mouse_went_up());
    in.apply({});
    EXPECT_EQ(phases(in), "");
    EXPECT_FALSE(in.mouse_went_up());
}

TEST(InputTest, ThousandsOfFingersAtOnceKeepTheFirstSixteen) {
    Input in;
    std::vector<InputEvent> flood;
    for (std::int64_t f = 100; f < 1100; ++f)
        flood.push_back({K::finger_down, f, {1, 1}});
    in.apply(flood);
    ASSERT_EQ(in.touches().size(), Input::max_fingers);
    for (std::size_t i = 0; i < in.touches().size(); ++i)
        EXPECT_EQ(in.touches()[i].finger_id, static_cast<int>(i));
    EXPECT_TRUE(in.take_finger_overflow());
    EXPECT_FALSE(in.take_finger_overflow()); // told once

    // An ignored finger's moves and lifts change nothing; a tracked one that lifts frees its id.
    in.apply({{K::finger_move, 900, {2, 2}}, {K::finger_up, 900, {2, 2}}, {K::finger_up, 103, {1, 1}}});
    EXPECT_EQ(in.touches()[3].phase, TouchPhase::ended);
    in.apply({{K::finger_down, 2000, {3, 3}}, {K::finger_down, 2001, {3, 3}}});
    EXPECT_EQ(in.touches().size(), Input::max_fingers);
    EXPECT_EQ(in.touches().back().finger_id, 3);
    EXPECT_FALSE(in.take_finger_overflow());
}
