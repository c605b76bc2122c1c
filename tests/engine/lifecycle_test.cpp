/*
 * Pins which component hooks run, and in what order, as objects and components are switched on and
 * off, how messages find their handlers, and how faulty scene data is reported. Probe components
 * write into the journal, which the fixture points at its own log. The hook and message tests
 * start a scene, act on its objects and compare what was written since the log was last cleared.
 * The bad-data test starts nothing, because the errors already come from adding the scene.
 */
#include "../support/test_world.h"

#include "engine/sequence.h"

#include <gtest/gtest.h>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// Writes every hook it gets into one shared journal.
std::vector<std::string>* journal = nullptr;

struct Probe : Component {
    // The two handlers differ on purpose: ping takes no argument and count takes an int, so a test
    // can see what happens to an argument in both cases.
    static void describe(ComponentInfo<Probe>& info) {
        info.field("tag", &Probe::tag).handler("ping", &Probe::ping).handler("count", &Probe::count);
    }
    std::string tag;
    void note(const std::string& what) {
        // The fixture's world outlives TearDown, so a hook that runs while it is being destroyed
        // finds a null journal and is dropped.
        if (journal) journal->push_back(tag + ":" + what);
    }
    void scene_start() override { note("scene_start"); }
    void on_enable() override { note("on_enable"); }
    void setup() override { note("setup"); }
    void update() override { note("update"); }
    void on_disable() override { note("on_disable"); }
    void ping() { note("ping"); }
    void count(int n) { note("count " + std::to_string(n)); }
};

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;
    TestWorld tw;
    void SetUp() override {
        journal = &log;
        // The type has to be known before add_scene, which already rejects component types it
        // cannot find.
        tw.registry.add<Probe>("Probe");
    }
    void TearDown() override { journal = nullptr; }
};

} // namespace

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
    tw.add_scene("s", scene_with_camera(R"(
        {"name": "a", "components": [{"type": "Probe", "tag": "a"}],
         "children": [{"name": "b", "components": [{"type": "Probe", "tag": "b", "enabled": false}]}]},
        {"name": "h", "active": false, "components": [{"type": "Probe", "tag": "h"}]})"));
    tw.start("s");
    // The disabled b gets scene_start but no on_enable, setup or update, while nothing at all runs
    // on the inactive h.
    EXPECT_EQ(log, (std::vector<std::string>{"a:scene_start", "a:on_enable", "b:scene_start", "a:setup",
                                             "a:update"}));
    log.clear();
    tw.object("a/b").get<Probe>()->set_enabled(true);
    tw.object("h").set_active(true);
    // These hooks run inside the two calls, before any frame. The late scene_start of h comes with
    // its first activation, and setup waits for the next step.
    EXPECT_EQ(log, (std::vector<std::string>{"b:on_enable", "h:scene_start", "h:on_enable"}));
    log.clear();
    tw.step();
    // Both pending setups come before the first update, even that of a, which was set up long ago.
    EXPECT_EQ(log, (std::vector<std::string>{"b:setup", "h:setup", "a:update", "b:update", "h:update"}));
    log.clear();
    tw.object("a").set_active(false);
    tw.step();
    // Switching off a disables its child b too, and only h is left to update.
    EXPECT_EQ(log, (std::vector<std::string>{"a:on_disable", "b:on_disable", "h:update"}));
}

TEST_F(LifecycleTest, MessagesReachEveryHandlerAndDropOrPassTheArgument) {
    tw.add_scene("s", scene_with_camera(R"({"name": "t", "components": [
        {"type": "Probe", "tag": "1"}, {"type": "Probe", "tag": "2"}]})"));
    tw.start("s");
    log.clear();
    Object& t = tw.object("t");
    EXPECT_TRUE(t.send("ping", 7));
    EXPECT_TRUE(t.send("count", 2));
    EXPECT_TRUE(t.send("count"));
    // The 7 sent to ping is dropped, and a count sent without an argument receives 0.
    EXPECT_EQ(log, (std::vector<std::string>{"1:ping", "2:ping", "1:count 2", "2:count 2", "1:count 0",
                                             "2:count 0"}));
    EXPECT_FALSE(t.send("nothing"));
    EXPECT_EQ(tw.recorder.texts("log"),
              (std::vector<std::string>{"message \"nothing\" has no receiver on object \"t\""}));
}

TEST_F(LifecycleTest, BadSceneDataNamesFileObjectAndKey) {
    struct Case {
        const char* objects;
        const char* message;
    } cases[] = {
        {R"({"name": "x", "components": [{"type": "Nope"}]})",
         "s.json: object \"x\": key \"components[0].type\": unknown component type \"Nope\""},
        {R"({"name": "x", "components": [{"type": "Probe", "tagg": "1"}]})",
         "s.json: object \"x\": key \"components[0].tagg\": unknown field of Probe"},
        {R"({"name": "x", "components": [{"type": "Probe", "tag": 3}]})",
         "s.json: object \"x\": key \"components[0].tag\": expected a string"},
        {R"({"name": "x", "components": [{"type": "MessageControl", "target": "nobody"}]})",
         "s.json: object \"x\": key \"components[0].target\": no object at path \"nobody\""},
        {R"({"name": "x", "components": [{"type": "MessageControl", "target": "x", "message": "pong"}]})",
         "s.json: object \"x\": key \"components[0]\": field \"message\": object \"x\" has no handler "
         "\"pong\""},
        {R"({"name": "x", "components": [{"type": "Sprite", "collection": "sprites/none.json"}]})",
         "s.json: object \"x\": key \"components[0].collection\": missing asset \"sprites/none.json\""},
        {R"({"name": "x", "position": [1]})",
         "s.json: object \"x\": key \"position\": expected [x, y] or [x, y, z]"},
    };
    for (const auto& c : cases) {
        try {
            tw.add_scene("s", scene_with_camera(c.objects));
            ADD_FAILURE() << "loaded: " << c.objects;
        } catch (const DataError& e) {
            // rfind from position 0 matches only at the start, so the error may go on after the
            // expected text but must begin with it.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}
