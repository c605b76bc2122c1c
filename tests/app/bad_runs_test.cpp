// Whole-program runs with hostile data and hostile command lines: each must end with the right
// exit status and a message naming what is wrong, never with a crash, a hang or a sanitizer report,
// and never with raw control characters on the terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A scratch folder for one run, removed afterwards.
struct Scratch {
    fs::path dir =
        fs::temp_directory_path() / ("dollroom_bad_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
};

struct Run {
    int status = -1;
    std::string err;
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The status the sanitizer build ends with on a report, set for every run below (appended, so it
// wins over the environment's options), so that a report never passes for a failed step (1).
constexpr int sanitizer_status = 86;
const std::string sanitizer_options = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:exitcode=86\" "
                                      "UBSAN_OPTIONS=\"${UBSAN_OPTIONS:-}:exitcode=86\" ";

// Runs the program in `dir` with a small headless window; a run that hangs is stopped after 60 s
// (status 124).
Run run_program(const fs::path& dir, const std::vector<std::string>& args) {
    std::string command = "cd " + quoted(dir.string()) + " && " + sanitizer_options + "timeout 60 " +
                          quoted(DOLLROOM_PROGRAM) + " --headless --size 160x90";
    for (const auto& a : args)
        command += " " + quoted(a);
    command += " >/dev/null 2>stderr.txt";
    int raw = std::system(command.c_str());
    Run r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.err = read(dir / "stderr.txt");
    return r;
}

void expect_run(const Run& r, int status, const std::string& says) {
    if (r.status == sanitizer_status) ADD_FAILURE() << "the sanitizer reported a fault:\n" << r.err;
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << "expected stderr to hold: " << says << "\n" << r.err;
    for (char c : r.err)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
            ADD_FAILURE() << "a control character reached stderr:\n" << r.err;
            break;
        }
}

// Replaces the first `from` in an assets file; the row fails when the data no longer holds it.
void replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
    write(file, text.replace(at, from.size(), to));
}

// Objects nested `depth` deep through children.
std::string nested_scene(int depth) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s + "]}";
}

struct BadData {
    const char* name;
    std::function<void(const fs::path& assets)> mutate;
    int status;
    const char* says;
};

void PrintTo(const BadData& row, std::ostream* out) {
    *out << row.name;
}

const BadData bad_data[] = {
    {"collection_is_a_folder",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("collection": "sprites/main.json")",
                 R"("collection": "sprites")");
     },
     2, R"(scenes/main.json: object "Background": key "components[0].collection": "sprites" is a folder)"},
    {"frame_image_is_a_folder",
     [](const fs::path& a) {
         replace(a / "sprites/main.json", R"("image": "art/main/background.svg")", R"("image": "art/main")");
     },
     2, R"(key "frames[0].image": "art/main" is a folder)"},
    {"scene_file_is_a_folder",
     [](const fs::path& a) {
         replace(a / "scenes/build.json", R"("file": "scenes/main.json")", R"("file": "scenes")");
     },
     2, R"(key "scenes[1].file": "scenes" is a folder)"},
    {"sound_is_a_folder",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("clip": "sounds/pop.wav")", R"("clip": "sounds")");
     },
     2, R"("sounds" is a folder)"},
    {"sound_is_a_device",
     [](const fs::path& a) {
         fs::create_directory_symlink("/dev", a / "devices");
         replace(a / "scenes/main.json", R"("clip": "sounds/pop.wav")", R"("clip": "devices/zero")");
     },
     2, R"("devices/zero" is not a regular file)"},
    {"objects_nest_6000_deep",
     [](const fs::path& a) { write(a / "scenes/startup.json", nested_scene(6000)); }, 2,
     "scenes/startup.json: object \"n/n/n"},
    {"objects_nest_101_deep", [](const fs::path& a) { write(a / "scenes/startup.json", nested_scene(101)); },
     2, "objects nest more than 100 deep"},
    {"objects_nest_100_deep", [](const fs::path& a) { write(a / "scenes/startup.json", nested_scene(100)); },
     0, ""},
    {"art_does_not_parse",
     [](const fs::path& a) { write(a / "art/startup/background.svg", "<svg this is not"); }, 0,
     R"(image "art/startup/background.svg" could not be drawn)"},
    {"scene_file_climbs_out",
     [](const fs::path& a) {
         replace(a / "scenes/build.json", R"("file": "scenes/main.json")",
                 R"("file": "../../../../etc/passwd")");
     },
     2, R"(key "scenes[1].file": "../../../../etc/passwd" is outside the assets folder)"},
    {"collection_is_absolute",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("collection": "sprites/main.json")",
                 R"("collection": "/etc/passwd")");
     },
     2, R"(key "components[0].collection": "/etc/passwd" is outside the assets folder)"},
    {"frame_image_climbs_out",
     [](const fs::path& a) {
         replace(a / "sprites/main.json", R"("image": "art/main/background.svg")",
                 R"("image": "art/../../assets/art/main/background.svg")");
     },
     2, R"(key "frames[0].image": "art/../../assets/art/main/background.svg" is outside the assets folder)"},
    {"sound_climbs_out",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("clip": "sounds/pop.wav")",
                 R"("clip": "../assets/sounds/pop.wav")");
     },
     2, R"("../assets/sounds/pop.wav" is outside the assets folder)"},
    {"dots_that_stay_inside_are_fine",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("collection": "sprites/main.json")",
                 R"("collection": "art/../sprites/./main.json")");
     },
     0, ""},
};

class BadDataRun : public ::testing::TestWithParam<BadData> {};

} // namespace

// Each row changes one thing in a copy of the game's assets (in a folder named "assets", so that
// a path climbing out of it could find the copy's own files) and runs the start-up scene.
TEST_P(BadDataRun, EndsWithTheRightStatusAndMessage) {
    const BadData& row = GetParam();
    Scratch scratch;
    fs::path assets = scratch.dir / "assets";
    fs::copy(DOLLROOM_ASSETS, assets, fs::copy_options::recursive);
    row.mutate(assets);
    write(scratch.dir / "run.script", "frames 3\n");
    expect_run(run_program(scratch.dir, {"--assets", assets.string(), "--script", "run.script"}), row.status,
               row.says);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadDataRun, ::testing::ValuesIn(bad_data),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

struct BadRun {
    const char* name;
    std::vector<std::string> args; // "run.script" is written from `script` first
    std::string script;
    int status;
    const char* says;
};

void PrintTo(const BadRun& row, std::ostream* out) {
    *out << row.name;
}

const BadRun bad_runs[] = {
    {"script_is_a_folder", {"--script", "."}, "", 2, R"(cannot read script ".": it is a folder)"},
    {"tiny_fixed_step",
     {"--fixed-step", "1e-300", "--script", "run.script"},
     "wait 0.1\n",
     2,
     "--fixed-step needs seconds from 0.0001 to 1"},
    {"small_fixed_step",
     {"--fixed-step", "1e-12", "--script", "run.script"},
     "wait 0.1\n",
     2,
     "--fixed-step needs seconds from 0.0001 to 1"},
    {"smallest_fixed_step", {"--fixed-step", "0.0001", "--script", "run.script"}, "wait 0.01\n", 0, ""},
    {"trace_cannot_be_written",
     {"--trace", "/dev/full", "--script", "run.script"},
     "frames 2\n",
     2,
     R"(could not write trace file "/dev/full")"},
    {"log_cannot_be_written",
     {"--log", "/dev/full", "--script", "run.script"},
     "wait 3.1\nclick Music On\nframes 1\nexpect log sound off hogya hy\n",
     2,
     R"(could not write log file "/dev/full")"},
    {"control_characters_in_a_bad_line",
     {"--script", "run.script"},
     "wait 1\nbeep\x07\x1b[2J\x9b"
     "5n\n",
     2,
     R"(run.script:2: unknown command "beep\x07\x1b[2J\x9b5n")"},
    {"control_characters_in_a_failed_step",
     {"--script", "run.script"},
     "click \x1b]0;owned\x07\n",
     1,
     R"(run.script:1: click \x1b]0;owned\x07: no object at "\x1b]0;owned\x07")"},
    {"byte_order_mark", {"--script", "run.script"}, "\xEF\xBB\xBFwait 0.1\nexpect scene startup\n", 0, ""},
};

class BadCommandLine : public ::testing::TestWithParam<BadRun> {};

} // namespace

TEST_P(BadCommandLine, EndsWithTheRightStatusAndMessage) {
    const BadRun& row = GetParam();
    Scratch scratch;
    write(scratch.dir / "run.script", row.script);
    std::vector<std::string> args = {"--assets", DOLLROOM_ASSETS};
    args.insert(args.end(), row.args.begin(), row.args.end());
    expect_run(run_program(scratch.dir, args), row.status, row.says);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadCommandLine, ::testing::ValuesIn(bad_runs),
                         [](const auto& row) { return std::string(row.param.name); });
