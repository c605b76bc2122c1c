// Running scripts against a headless world: input reaches colliders, checks report what they
// found with the line, and a failed step never stops the run.
#include "../support/test_world.h"

#include "app/script.h"

#include <gtest/gtest.h>

#include <sstream>

using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// Injected events go straight to the null backend, as SDL's queue would hand them back.
struct Host : app::ScriptHost {
    // Only a reference is kept, so the backend has to outlive the host.
    explicit Host(engine::NullBackend& b) : backend(b) {}
    // The event goes to the world's input and is also recorded, so that a test can check where a
    // command aimed.
    void inject(const engine::InputEvent& e) override {
        backend.push(e);
        injected.push_back(e);
    }
    // Reports failure on each call, which lets a test see the host's error text carried into the
    // runner's report.
    bool screenshot(const std::string& file, std::string& error) override {
        shots.push_back(file);
        error = "no picture in tests";
        return false;
    }
    engine::NullBackend& backend;
    // In the order they were injected. Tests search from the front for the first event of a kind
    // and from the back for the last.
    std::vector<engine::InputEvent> injected;
    std::vector<std::string> shots;
};

// Button: a click sends "down" 1; Pad: a press sends "pressed" 2. Group turns and scales its
// child, so world and local values differ.
const char* objects = R"j(
    {"name": "Logger", "components": [{"type": "ButtonLogger"}]},
    {"name": "Button", "position": [-3, 0, 0], "components": [
        {"type": "Sprite", "collection": "sprites/test.json", "sprite": "square"},
        {"type": "BoxCollider"},
        {"type": "MessageControl", "target": "Logger", "message": "down", "argument": 1}]},
    {"name": "Pad (2)", "position": [3, 0, 0], "components": [
        {"type": "BoxCollider", "center": [0, 1, 0]},
        {"type": "MessageControl", "target": "Logger", "message": "pressed", "argument": 2, "on_down": true}]},
    {"name": "Group", "position": [0, 2, 0], "rotation": [0, 0, 90], "scale": [2, 2, 1], "children": [
        {"name": "dot (1)", "position": [1, 0, 0], "active": false,
         "components": [{"type": "Sprite", "collection": "sprites/test.json", "sprite": "pressed"}]}]},
    {"name": "dot (1)", "components": [{"type": "Sprite", "collection": "sprites/test.json", "sprite": "circle", "enabled": false}]})j";

// Each test gets a new world, host and report. The order of the members matters: host binds to
// tw.backend, so tw must be declared before it.
struct ScriptRun : ::testing::Test {
    TestWorld tw;
    Host host{tw.backend};
    // Receives one line for each failed step and stays empty when the steps pass.
    std::ostringstream report;

    void SetUp() override {
        tw.add_scene("s", scene_with_camera(objects));
        tw.add_scene("other", scene_with_camera(""));
        tw.start("s");
    }
    // Parses and runs the text at 60 frames a second and returns the number of failed steps. The
    // runner is new on each call but the world is not, so a second call in the same test carries
    // on from the frame and time where the first one stopped.
    int run(const std::string& text) {
        auto script = app::parse_script(text);
        // The first error is read only when the expectation fails, and then there is one.
        EXPECT_TRUE(script.errors.empty()) << script.errors[0].line << ": " << script.errors[0].why;
        app::ScriptRunner runner(tw.world, host, 1.0 / 60, report, "t.script");
        return runner.run(script.commands);
    }
    std::vector<std::string> logs() const { return tw.recorder.texts("log"); }
};

} // namespace

TEST_F(ScriptRun, ClickAimsAtTheColliderCentreAndReleasesAFrameLater) {
    // Button answers to a completed click and the pad to the press alone, yet both log in the
    // order of the script.
    EXPECT_EQ(run("click Button\nframes 1\nclick Pad (2)\nframes 1"), 0) << report.str();
    EXPECT_EQ(logs(), (std::vector<std::string>{"button down 1", "button pressed 2"}));
    // The pad's collider sits one unit above its object: the press aims there.
    engine::Vec2 pad = tw.screen_of(tw.object("Pad (2)"));
    // The search runs backwards, so it finds the last press, the one on the pad, and not the one
    // on Button.
    auto down = std::find_if(host.injected.rbegin(), host.injected.rend(),
                             [](auto& e) { return e.kind == engine::InputEvent::Kind::mouse_down; });
    EXPECT_FLOAT_EQ(down->position.x, pad.x);
    EXPECT_FLOAT_EQ(down->position.y, pad.y);
    EXPECT_LT(pad.y, 360.0f); // above the window's centre line
}

TEST_F(ScriptRun, PressAndReleaseAwayIsNoClickAndTouchesReachColliders) {
    // The mouse goes down on Button but comes up at 5 5, so Button sends nothing. The pad answers
    // when a finger lands, so neither moving away nor cancelling takes its message back. That
    // leaves two log lines, both from the pad.
    EXPECT_EQ(run("press Button\nmouse-move 5 5\nrelease\nframes 2\n"
                  "touch-down 4 Pad (2)\nframes 1\ntouch-move 4 10 10\ntouch-up 4\nframes 2\n"
                  "touch-down 5 Pad (2)\ntouch-cancel 5\nframes 2"),
              0);
    EXPECT_EQ(logs(), (std::vector<std::string>{"button pressed 2", "button pressed 2"}));
    // A finger comes up where it last was.
    auto up = std::find_if(host.injected.begin(), host.injected.end(),
                           [](auto& e) { return e.kind == engine::InputEvent::Kind::finger_up; });
    // The iterator is dereferenced next, so a missing event must stop the test here.
    ASSERT_NE(up, host.injected.end());
    // The first finger to come up is 4. Its touch-up gives no position, so the event carries the
    // 10 10 of the move before it.
    EXPECT_EQ(up->finger, 4);
    EXPECT_FLOAT_EQ(up->position.x, 10);
}

TEST_F(ScriptRun, WaitRunsWholeFramesUntilTheTimeHasPassedAndAtLeastOne) {
    auto f0 = tw.world.frame_count();
    // Zero seconds have passed already, but a wait still runs one frame.
    run("wait 0");
    EXPECT_EQ(tw.world.frame_count(), f0 + 1);
    run("wait 0.5");
    // 0.5 seconds at 1/60 is 30 frames, and with the one from "wait 0" that makes 31.
    EXPECT_EQ(tw.world.frame_count(), f0 + 31);
    // The time is compared with a small tolerance because 1/60 has no exact binary form.
    EXPECT_NEAR(tw.world.time(), 31.0 / 60, 1e-9);
    // Unlike a wait, "frames 0" runs nothing, so only three frames are added: 31 + 3 = 34.
    run("frames 0\nframes 3");
    EXPECT_EQ(tw.world.frame_count(), f0 + 34);
}

TEST_F(ScriptRun, ChecksHoldWithinTheirTolerances) {
    // Logged before the runner is made, so the log check must also find lines older than the
    // script.
    tw.world.log("sound on hogya hy");
    // dot (1) of Group: turned 90 degrees and doubled, so it stands 2 units above the group.
    const char* passing = "expect scene s\n"
                          "expect active Group/dot (1) false\n"
                          "expect active Group true\n"
                          "expect drawn dot (1) false\n"
                          "expect sprite Group/dot (1) pressed\n"
                          "expect sprite dot (1) circle\n"
                          "expect position Group/dot (1) 0.005 4.009\n"
                          "expect position Group/dot (1) 0 4 0\n"
                          "expect scale Group 2 2 1.00005\n"
                          "expect rotation Group 450.04\n"
                          "expect rotation Group -270\n"
                          "expect log sound on hogya hy\n";
    // Positions may be off by 0.009 here, while the next test shows 0.02 refused, and the third
    // coordinate may be left out. Scale 1.00005 passes for 1, but 1.001 doesn't. Rotations are
    // compared as directions: 450.04 is a full turn plus 90.04, which is 0.04 from 90, and -270 is
    // the same direction as 90.
    EXPECT_EQ(run(passing), 0) << report.str();
    EXPECT_EQ(report.str(), "");
}

TEST_F(ScriptRun, AFailedCheckNamesLineExpectationAndFindingAndTheRunGoesOn) {
    // The number at the end of each row is the script line that the report must name. The last two
    // lines succeed, which shows that the run went on after thirteen failures.
    const char* failing = "expect scene other\n"           // 1
                          "expect position Group 0 2.02\n" // 2
                          "expect scale Group 2 2 1.001\n" // 3
                          "expect rotation Group 90.1\n"   // 4
                          "expect drawn Button false\n"    // 5
                          "expect sprite Button circle\n"  // 6
                          "expect log never said\n"        // 7
                          "expect drawn Group false\n"     // 8: no sprite
                          "click Nobody\n"                 // 9: no such object
                          "touch-down 1 Group/nobody\n"    // 10
                          "expect active Ghost true\n"     // 11
                          "screenshot a.png\n"             // 12: the host fails
                          "dump /nonexistent/dir/d.json\n" // 13
                          "frames 1\n"
                          "expect scene s\n";
    EXPECT_EQ(run(failing), 13);
    std::string r = report.str();
    // These are searched for as fragments, so some leave out the end of the message. The position
    // finding lists as many coordinates as the script gave: two expected, so "found 0 2".
    for (const char* expected : {
             "t.script:1: expect scene other: expected scene \"other\", found scene \"s\"",
             "t.script:2: expect position Group 0 2.02: expected world position 0 2.02, found 0 2",
             "t.script:4: expect rotation Group 90.1: expected rotation 90.1 degrees, found 90",
             "t.script:5: expect drawn Button false: expected drawn false, found true",
             "t.script:6: expect sprite Button circle: expected sprite \"circle\", found \"square\"",
             "t.script:7: expect log never said: expected a log line \"never said\", found no log lines",
             "t.script:8: expect drawn Group false: expected a sprite on \"Group\", found none",
             "t.script:9: click Nobody: no object at \"Nobody\" in scene \"s\"",
             "t.script:10: touch-down 1 Group/nobody: no object at \"Group/nobody\"",
             "t.script:12: screenshot a.png: could not write \"a.png\": no picture in tests",
             "t.script:13: dump /nonexistent/dir/d.json: could not write",
         })
        EXPECT_NE(r.find(expected), std::string::npos) << expected << "\nin:\n" << r;
    EXPECT_TRUE(host.injected.empty()); // failed aims push nothing
}

TEST_F(ScriptRun, QuitEndsTheScriptAndNothingAfterItRuns) {
    auto f0 = tw.world.frame_count();
    // The lines after quit are still parsed and so must be well formed. Had they run, there would
    // be five more frames and a failed scene check.
    EXPECT_EQ(run("frames 2\nquit\nframes 5\nexpect scene never"), 0);
    EXPECT_EQ(tw.world.frame_count(), f0 + 2);
}

TEST_F(ScriptRun, PathsFindInactiveObjectsAndBareNamesPreferActiveOnes) {
    // The path goes through the parent's name, and this object is inactive itself, so being
    // inactive doesn't hide it.
    engine::Object* nested = app::find_object(tw.world, "Group/dot (1)");
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->active_self());
    // Two objects are named "dot (1)": the bare name finds the active root one.
    EXPECT_EQ(app::find_object(tw.world, "dot (1)"), &tw.object("dot (1)"));
    // Now both objects of that name are inactive, and the bare name must still find one of them.
    tw.object("dot (1)").set_active(false);
    EXPECT_NE(app::find_object(tw.world, "dot (1)"), nullptr); // an inactive one still counts
    // Each part of a path has to match a whole name: "dot" is only the beginning of "dot (1)".
    EXPECT_EQ(app::find_object(tw.world, "Group/dot"), nullptr);
    // An empty path finds nothing rather than standing for some root object.
    EXPECT_EQ(app::find_object(tw.world, ""), nullptr);
}

TEST(ScriptRunChecks, SoundsAreCountedSinceTheClipsLastCheckAndCollidersMustLieInside) {
    TestWorld tw;
    // Positions add up along the tree. Beeper's box reaches from -3.5 to -2.5, and Far, at -3 + 4
    // = 1, reaches from 0.5 to 1.5. Gone would stand at 6, far outside the boxes checked below,
    // but it is inactive and so not counted.
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "Beeper", "position": [-3, 0, 0], "components": [
            {"type": "BoxCollider"}, {"type": "TouchButton", "buttonPressedSound": "sounds/a.wav"}],
         "children": [{"name": "Far", "position": [4, 0, 0], "components": [{"type": "BoxCollider"}]},
                      {"name": "Gone", "active": false, "position": [9, 0, 0],
                       "components": [{"type": "BoxCollider"}]}]})j"));
    tw.start("s");
    Host host{tw.backend};
    std::ostringstream report;
    auto script = app::parse_script("expect sound sounds/a.wav 0\n" // 1
                                    "click Beeper\n"
                                    "wait 0.5\n"
                                    "expect sound sounds/a.wav\n" // 4
                                    "expect sound sounds/a.wav\n" // 5: counted already
                                    "click Beeper\n"
                                    "wait 0.5\n"
                                    "expect sound sounds/a.wav 1\n"            // 8
                                    "expect sound sounds/b.wav\n"              // 9: never played
                                    "expect inside Beeper -3.5 -0.5 1.5 0.5\n" // 10: the child too
                                    "expect inside Beeper -3.5 -0.5 1 0.5\n"); // 11: the child reaches out
    ASSERT_TRUE(script.errors.empty());
    app::ScriptRunner runner(tw.world, host, 1.0 / 60, report, "t.script");
    EXPECT_EQ(runner.run(script.commands), 3) << report.str();
    std::string r = report.str();
    // The finding names the collider that sticks out by its full path and says how far it reaches,
    // so a failure deep in a tree can be traced to its object.
    for (
        const char* expected :
        {"t.script:5: expect sound sounds/a.wav: expected at least one sound \"sounds/a.wav\" since its last "
         "check, found 0",
         "t.script:9: expect sound sounds/b.wav: expected at least one",
         "t.script:11: expect inside Beeper -3.5 -0.5 1 0.5: expected every collider inside -3.5 -0.5 1 0.5, "
         "found \"Beeper/Far\" reaches out to 1.5"})
        EXPECT_NE(r.find(expected), std::string::npos) << expected << "\nin:\n" << r;
}
