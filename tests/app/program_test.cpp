// The program's pieces that need no SDL: its options, the build's scene list and the trace.
#include "../support/test_world.h"

#include "app/build_list.h"
#include "app/number.h"
#include "app/options.h"
#include "app/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using test_support::scene_with_camera;
using test_support::TestWorld;

// Checks the command-line parser, the number reader, the build-list loader and the trace writer by
// feeding them input and comparing what comes out. The option and number tests run tables of good
// and bad text: a refused command line leaves its reason in an error string, a refused number just
// returns false. The loader reads real files, so its tests write a scratch folder, load it into a
// fresh world and turn a thrown data error into text. The trace test attaches a writer to a world,
// drives that world, then parses the lines it wrote.
TEST(Options, GoodCommandLines) {
    std::string error;
    auto o = app::parse_options({"--headless", "--script", "a.script", "--fixed-step", "0.02", "--trace",
                                 "t.jsonl", "--log", "l.txt", "--assets", "dir", "--size", "1024x768",
                                 "--scene", "doll selection", "--no-multitouch", "--stats"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->script, "a.script");
    EXPECT_DOUBLE_EQ(*o->fixed_step, 0.02);
    EXPECT_EQ(o->trace, "t.jsonl");
    EXPECT_EQ(o->log, "l.txt");
    EXPECT_EQ(o->assets, "dir");
    EXPECT_EQ(o->width, 1024);
    EXPECT_EQ(o->height, 768);
    EXPECT_EQ(o->scene, "doll selection");
    EXPECT_FALSE(o->multi_touch);
    EXPECT_TRUE(o->stats);
    // Four numbers in the order given, fractions allowed. 47.5 is exact in a float, so the arrays
    // can be compared with plain equality.
    auto inset = app::parse_options({"--insets", "47,0,47.5,21"}, error);
    ASSERT_TRUE(inset) << error;
    EXPECT_EQ(inset->insets, (std::array<float, 4>{47, 0, 47.5f, 21}));

    // These sit on the limits. 7680x4320 and 8192x4050 both come to 33,177,600 pixels, the most
    // allowed; the turned size shows that the area counts and not which side is longer; 64 and
    // 8192 are the shortest and longest sides.
    for (const char* largest : {"7680x4320", "4320x7680", "8192x4050", "64x8192"}) {
        auto big = app::parse_options({"--size", largest}, error);
        EXPECT_TRUE(big) << largest << ": " << error;
    }

    // No arguments at all is a valid command line. The fixed step then stays unset rather than
    // zero, so code must test it before reading it.
    auto plain = app::parse_options({}, error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->fixed_step);
    EXPECT_EQ(plain->width, 1280);
    EXPECT_TRUE(plain->multi_touch);
    EXPECT_FALSE(plain->stats);
}

// The same strict rules on every platform (the browser's parser is strtod underneath).
TEST(Numbers, OnlyWholeFiniteDecimals) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"12", true, 12},   {"-0.5", true, -0.5}, {".25", true, 0.25}, {"1e-3", true, 0.001},
        {"3.", true, 3},    {"", false, 0},       {" 1", false, 0},    {"1 ", false, 0},
        {"+1", false, 0},   {"-", false, 0},      {"--1", false, 0},   {"0x10", false, 0},
        {"inf", false, 0},  {"nan", false, 0},    {"-inf", false, 0},  {"1e999", false, 0},
        {"1.5s", false, 0}, {"e5", false, 0},
    };
    for (const auto& c : cases) {
        // A value no case expects, set again for each case, so a refusal that still wrote to the
        // output would show.
        double v = -99;
        EXPECT_EQ(app::parse_number(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(v, -99) << "a refused number leaves the output alone: \"" << c.text << '"';
    }
}

TEST(Options, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // An empty value counts as a missing one. 7681x4320 has both sides within 8192 but is 4,320
    // pixels over the area limit, while 8193x720 is small in area and fails on its side alone. The
    // insets must be exactly four numbers, none below zero, so an empty field or a trailing comma
    // is refused.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"level1"}, "unknown option \"level1\""},
        {{"--script"}, "--script needs a value"},
        {{"--trace", ""}, "--trace needs a value"},
        {{"--fixed-step", "0"}, "--fixed-step"},
        {{"--fixed-step", "-0.1"}, "--fixed-step"},
        {{"--fixed-step", "fast"}, "--fixed-step"},
        {{"--size", "1280"}, "--size"},
        {{"--size", "0x720"}, "--size"},
        {{"--size", "12x720"}, "--size"},
        {{"--size", "1280x720x3"}, "--size"},
        {{"--size", "16384x16384"}, "(64 to 8192 a side, 7680x4320 pixels at most)"},
        {{"--size", "8193x720"}, "(64 to 8192 a side, 7680x4320 pixels at most)"},
        {{"--size", "7681x4320"}, "(64 to 8192 a side, 7680x4320 pixels at most)"},
        {{"--insets", "1,2,3"}, "--insets"},
        {{"--insets", "1,2,3,4,"}, "--insets"},
        {{"--insets", "1,2,3,-4"}, "--insets"},
        {{"--insets", "1,,3,4"}, "--insets"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(app::parse_options(c.args, error)) << c.args[0];
        // Only a part of the message is matched, so the wording around it may change without
        // failing the case.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(Options, AnUnknownOptionNamesTheNearestKnownOne) {
    struct Case {
        const char* arg;
        const char* meant; // "" when nothing is near enough to be what was meant
    };
    // The hint gives the option with its value's placeholder, as in "--script FILE". Writing a
    // value with an equals sign is not supported: "--scene=main" is refused as unknown, and the
    // hint points to the form that works.
    const Case cases[] = {
        {"--headles", "--headless"},
        {"-script", "--script FILE"},
        {"--scnee", "--scene NAME"},
        {"--scene=main", "--scene NAME"},
        {"--no-multitoch", "--no-multitouch"},
        {"--fast", ""},
        {"--fullscreen", ""},
        {"level1", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(app::parse_options({c.arg}, error));
        // Tests the first character, so an empty meant gives no hint. The whole message is
        // compared below, which also catches a hint offered where none is expected.
        std::string hint = *c.meant ? " (did you mean " + std::string(c.meant) + "?)" : "";
        EXPECT_EQ(error, "unknown option \"" + std::string(c.arg) + "\"" + hint);
    }
}

namespace {

// A scratch assets folder with a build list and scene files.
struct Folder {
    // The running test's name is part of the path, so tests with different names don't share a
    // folder. It is asked of the test framework, which has no current test outside a test body, so
    // a Folder must be made inside one.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("dollroom_build_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Makes the root as well as scenes below it. Opening an output file does not create its
    // folder, so without this the writes would produce nothing.
    Folder() { std::filesystem::create_directories(root / "scenes"); }
    ~Folder() { std::filesystem::remove_all(root); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a loader opens the file. Writing the same name again replaces the old text.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(root / relative) << text;
    }
};

// Takes the folder by reference because a copy's destructor would delete the files while they are
// still wanted. Success gives an empty string, in which no expected words can be found, so a bad
// list that loads fails its case. Any exception other than a DataError passes through and fails
// the test.
std::string load_error(const Folder& f) {
    TestWorld tw;
    try {
        app::load_build(tw.world, f.root);
    } catch (const engine::DataError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(BuildList, EveryListedSceneIsAddedAndTheFirstIsTheStartUpScene) {
    Folder f;
    f.write("scenes/a.json", scene_with_camera(""));
    f.write("scenes/b.json", scene_with_camera(R"({"name": "x"})"));
    // The scene names differ from the file names here, which shows that the world knows a scene by
    // its name in the list.
    f.write("scenes/build.json", R"({"scenes": [{"name": "start", "file": "scenes/a.json"},
                                                {"name": "doll selection", "file": "scenes/b.json"}]})");
    TestWorld tw;
    app::load_build(tw.world, f.root);
    EXPECT_EQ(tw.world.first_scene(), "start");
    EXPECT_TRUE(tw.world.has_scene("doll selection"));
}

TEST(BuildList, BadListsAndScenesNameTheFileAndKey) {
    struct Case {
        const char* build;
        const char* says;
    };
    // Errors give the key with its index counted from zero, so a second entry that repeats a name
    // is reported at scenes[1].name. A misspelt "scene" shows up as the missing key "scenes", and
    // an extra key such as "wait" is refused too.
    const Case cases[] = {
        {"{\"scenes\": [", "scenes/build.json: not valid JSON"},
        {R"({"scenes": []})", "scenes/build.json: key \"scenes\""},
        {R"({"scene": [{"name": "a", "file": "scenes/a.json"}]})", "key \"scenes\""},
        {R"({"scenes": [{"file": "scenes/a.json"}]})", "key \"scenes[0].name\""},
        {R"({"scenes": [{"name": "a"}]})", "key \"scenes[0].file\""},
        {R"({"scenes": [{"name": "a", "file": "scenes/a.json", "wait": 3}]})", "key \"scenes[0].wait\""},
        {R"({"scenes": [{"name": "a", "file": "scenes/gone.json"}]})",
         "key \"scenes[0].file\": missing asset \"scenes/gone.json\""},
        {R"({"scenes": [{"name": "a", "file": "scenes/a.json"}, {"name": "a", "file": "scenes/a.json"}]})",
         "key \"scenes[1].name\": scene \"a\" is listed twice"},
        {R"({"scenes": [{"name": "a", "file": "scenes/a.json"}, {"name": "b", "file": "scenes/broken.json"}]})",
         "scenes/broken.json: not valid JSON"},
        // The scene loader's own errors come through with the scene file named.
        {R"({"scenes": [{"name": "a", "file": "scenes/unknown.json"}]})", "scenes/unknown.json"},
    };
    for (const auto& c : cases) {
        // Each turn uses the same path, since the test's name does not change. The destructor at
        // the end of the turn clears it, so no file is left over for the next case.
        Folder f;
        f.write("scenes/a.json", scene_with_camera(""));
        f.write("scenes/broken.json", "{\"objects\": [");
        f.write("scenes/unknown.json",
                scene_with_camera(R"({"name": "x", "components": [{"type": "Nope"}]})"));
        f.write("scenes/build.json", c.build);
        std::string error = load_error(f);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.build << "\n -> " << error;
    }
    // Has a scenes folder but no build list in it, so the failure is the list's own and not a
    // missing folder.
    Folder empty;
    EXPECT_NE(load_error(empty).find("scenes/build.json: cannot read"), std::string::npos);
}

TEST(Trace, EachEventIsOneJsonLineWithTheClocks) {
    TestWorld tw;
    std::ostringstream out;
    app::TraceWriter trace(out, tw.world);
    // Attached before the scene starts; otherwise the first line, the scene event, would be
    // missed.
    tw.world.add_sink(&trace);
    tw.add_scene("s", scene_with_camera(R"({"name": "Logger", "components": [{"type": "ButtonLogger"}]})"));
    tw.start("s");
    // Two frames of 0.25 seconds, which is why the messages below are stamped with frame 2 and
    // time 0.5.
    tw.step(2, 0.25);
    tw.world.send(tw.object("Logger"), "down", 7);
    tw.world.send(tw.object("Logger"), "pressed");
    tw.world.open_url("https://example.com/a?id=1");

    std::vector<engine::Json> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(engine::Json::parse(l));
    // One line for the scene, two for each send (the message, then what the logger wrote about it)
    // and one for the address opened: 1 + 2 + 2 + 1 = 6. Stops here on a wrong count, since the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), 6u) << out.str();
    // Comparing the dumped text fixes the order of the keys and the form of the numbers as well as
    // their values.
    EXPECT_EQ(lines[0].dump(), R"({"frame":0,"time":0.0,"real":0.0,"event":"scene","name":"s"})");
    EXPECT_EQ(
        lines[1].dump(),
        R"({"frame":2,"time":0.5,"real":0.5,"event":"message","target":"Logger","name":"down","arg":7})");
    EXPECT_EQ(lines[2]["event"], "log");
    EXPECT_EQ(lines[2]["text"], "button down 7");
    EXPECT_FALSE(lines[3].contains("arg")); // a message without a number has no arg
    EXPECT_EQ(lines[5]["event"], "url");
    EXPECT_EQ(lines[5]["url"], "https://example.com/a?id=1");
}
