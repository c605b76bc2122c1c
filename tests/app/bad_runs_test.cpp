// Whole-program runs with hostile data and hostile command lines: each must end with the right
// exit status and a message naming what is wrong, never with a crash, a hang or a sanitizer report,
// and never with raw control characters on the terminal.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps NUL bytes and line ends as they are, which the WAV, Ogg and NUL rows need. A
// file that can't be opened reads as an empty string.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the file or replaces its whole content. The temporary stream closes at the end of the
// statement, so the bytes are on disk before a program is started on them.
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A scratch folder for one run, removed afterwards.
struct Scratch {
    // The process id keeps test programs running side by side apart, and the test's name keeps the
    // tests of one process apart.
    fs::path dir =
        fs::temp_directory_path() / ("dollroom_bad_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() {
        // A process id can come round again, so a folder left by a run that was killed is cleared
        // before use.
        fs::remove_all(dir);
        // A parameterized test's name holds a slash ("EndsWithTheRightStatusAndMessage/tga_name"),
        // so the path is two levels deep and both have to be made.
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
};

// What a finished run leaves to check: its exit status as the shell would report it, and all it
// wrote to stderr.
struct Run {
    int status = -1;
    std::string err;
};

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Escape
// bytes, brackets and spaces in the rows' arguments thus reach the program unchanged.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The status the sanitizer build ends with on a report, set for every run below (appended, so it
// wins over the environment's options), so that a report never passes for a failed step (1).
constexpr int sanitizer_status = 86;
// This goes into the command unquoted by `quoted`, because the shell has to expand the variables.
// The 86 is written out in both strings and must stay equal to `sanitizer_status`, or `expect_run`
// would no longer recognise a report.
const std::string sanitizer_options = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:exitcode=86\" "
                                      "UBSAN_OPTIONS=\"${UBSAN_OPTIONS:-}:exitcode=86\" ";

// Runs the program in `dir` with a small headless window; a run that hangs is stopped after 60 s
// (status 124). `as_nobody` runs it as a user without rights to what root made unreadable (root
// reads through any file mode).
Run run_program(const fs::path& dir, const std::vector<std::string>& args, bool as_nobody = false) {
    // Only root can and needs to change user; anyone else is already bound by the file modes. The
    // prefix stands after `timeout`, which therefore keeps its own rights and can still stop the
    // program.
    std::string user =
        as_nobody && ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The `cd` comes first so that relative names in a row, such as run.script or out, and
    // stderr.txt all land in the scratch folder. The option assignments stand before `timeout` and
    // are inherited by the program below it.
    std::string command = "cd " + quoted(dir.string()) + " && " + sanitizer_options + "timeout 60 " + user +
                          quoted(DOLLROOM_PROGRAM) + " --headless --size 160x90";
    // A row's arguments follow the fixed ones, each quoted by itself, so an argument with spaces
    // or control bytes stays one argument.
    for (const auto& a : args)
        command += " " + quoted(a);
    // The shell opens stderr.txt itself, after the `cd` and before the change of user, so a
    // program run without rights can still write its messages there.
    command += " >/dev/null 2>stderr.txt";
    int raw = std::system(command.c_str());
    Run r;
    // A crash comes out as 128 plus the signal whichever process reports it: an abort (signal 6)
    // is 134 if the shell passes it on as an exit status, and 134 if the shell's own process ended
    // by the signal. It can't be confused with the 0, 1 and 2 the rows expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.err = read(dir / "stderr.txt");
    return r;
}

// Checks that hold for every run, whatever its row: status, message, no raw control bytes and no
// endless lines. All of them are non-fatal, so one run can report several failures and the
// caller's cleanup still happens.
void expect_run(const Run& r, int status, const std::string& says) {
    if (r.status == sanitizer_status) ADD_FAILURE() << "the sanitizer reported a fault:\n" << r.err;
    EXPECT_EQ(r.status, status) << r.err.substr(0, 4000);
    // An empty `says` is found at position 0, so a row with "" checks the status and the form of
    // the output, not its words.
    EXPECT_NE(r.err.find(says), std::string::npos) << "expected stderr to hold: " << says << "\n"
                                                   << r.err.substr(0, 4000);
    // The cast matters where `char` is signed: a UTF-8 byte such as 0xC3 would be negative there
    // and count as below 0x20. The first hit ends the loop, so a noisy run gives one failure.
    for (char c : r.err)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
            ADD_FAILURE() << "a control character reached stderr:\n" << r.err.substr(0, 4000);
            break;
        }
    // Whatever the data holds, a message stays a line someone can read.
    std::istringstream lines(r.err);
    // The rows feed in names of up to 15 MB, so this is what shows that messages shorten them. The
    // failure text is cut as well, to keep the test's own log readable.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2000)
            ADD_FAILURE() << "a line of " << line.size() << " bytes:\n" << line.substr(0, 4000);
}

// Replaces the first `from` in an assets file; the row fails when the data no longer holds it.
void replace(const fs::path& file, const std::string& from, const std::string& to) {
    // The assertion leaves only this function. The caller carries on and the program still runs,
    // but the test is already marked failed, with the text that was looked for. Without it, a
    // changed asset would turn a row into a run on good data.
    std::string text = read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
    write(file, text.replace(at, from.size(), to));
}

// Objects nested `depth` deep through children.
std::string nested_scene(int depth) {
    // Built with two loops instead of recursion, so the depth costs this process no stack. Depth 2
    // gives one object "n" whose children hold a second "n" with an empty children list; the
    // closing brackets are added in equal number.
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s + "]}";
}

// One row: `mutate` damages the copied assets, `status` is the exit status expected afterwards,
// and `says` is a piece of text stderr must hold. The flag is last and defaulted, so that only the
// rows about file modes name it.
struct BadData {
    const char* name;
    std::function<void(const fs::path& assets)> mutate;
    int status;
    std::string says;
    bool as_nobody = false;
};

// A start-up scene of a camera and `count` inactive objects, each referring to the last one (the
// reference every object has to search furthest for).
std::string crowded_scene(int count) {
    // The camera counts as an object too, so the scene holds `count` + 1. That is why 9'999 makes
    // exactly the 10000 allowed, while 50'000 is refused at index 10000, the first one over.
    std::string s = R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "main": true, "size": 5}]})";
    // Each object brings its own leading comma, since the camera is already in the list. The hint
    // name is the same in all of them: "o9998" for a count of 9'999.
    for (int i = 0; i < count; ++i)
        s += R"(, {"name": "o)" + std::to_string(i) +
             R"(", "active": false, "components": [{"type": "portrait_hint", "hint": "o)" +
             std::to_string(count - 1) + R"("}]})";
    return s + "]}";
}

// A build list of `count` scenes, every one the start-up scene's file.
std::string long_build_list(int count) {
    // The scene names differ (s0, s1 and so on) while the file exists, so neither a duplicate name
    // nor a missing asset can be the reason for a refusal, only the number of scenes.
    std::string s = R"({"scenes": [)";
    for (int i = 0; i < count; ++i)
        s += (i ? ", " : "") + std::string(R"({"name": "s)") + std::to_string(i) +
             R"(", "file": "scenes/startup.json"})";
    return s + "]}";
}

// The start-up background drawn from `name`, a file that holds `bytes`.
std::function<void(const fs::path&)> background_from(std::string name, std::string bytes) {
    // The strings are captured by value: the row is built at program start and its lambda runs
    // much later, when the arguments are long gone.
    return [name, bytes](const fs::path& a) {
        write(a / name, bytes);
        // The name goes into the first frame of the start-up collection, so the picture is needed
        // in the few frames the test runs. A name the data check refuses, such as art/big.tga,
        // ends the run before that.
        replace(a / "sprites/startup.json", R"("image": "art/startup/background.svg")",
                R"("image": ")" + name + R"(")");
    };
}

// Little-endian bytes of a number.
std::string le(unsigned value, int bytes) {
    // The lowest byte comes first: le(16000, 2) is 0x3E80 and gives 80 3E. `bytes` is at most 4,
    // because shifting a 32-bit value by 32 or more is undefined.
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((value >> (8 * i)) & 0xff);
    return s;
}

// Headers that claim a picture 16000 pixels a side, each of a format the decoder knows by its bytes.
const std::string huge_gif = "GIF89a" + le(16000, 2) + le(16000, 2) + std::string("\x80\0\0", 3) +
                             std::string(6, '\0') + "," + le(0, 4) + le(16000, 2) + le(16000, 2) +
                             std::string("\0\x02\x02\x44\x01\0;", 8);
// Only the 54 bytes of the two BMP headers (14 and 40) are here and no pixel follows. A decoder
// that believed them would set aside 16000 x 16000 x 4 bytes, about 1 GB, for a file this small.
const std::string huge_bmp = "BM" + le(0, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(16000, 4) +
                             le(16000, 4) + le(1, 2) + le(32, 2) + le(0, 4) + le(0, 4) +
                             std::string(16, '\0');
const std::string huge_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16000" height="16000">)"
                             R"(<rect width="16000" height="16000" fill="#f8c"/></svg>)";
// A whole PNG of one pixel.
const std::string tiny_png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
                           "\0\0\0\x0aIDATx\x9c"
                           "c\0\x01\0\0\x05\0\x01\x0d\x0a\x2d\xb4\0\0\0\0IEND\xae\x42\x60\x82",
                           67);
// The GIF and BMP rows put the picture's name before this and the first bytes of the file after
// it, so the message has to show what was found instead.
const char* const no_png_or_svg = "could not be drawn: it holds neither a PNG nor an SVG picture";

// The start-up scene plays `clip` at once, after `change` has made it what the row needs.
std::function<void(const fs::path&)> sound_at_start(std::string clip,
                                                    std::function<void(std::string&)> change) {
    // The clip is changed inside the copied assets, so each row starts from the game's good sound
    // and spoils only the bytes its `change` touches.
    return [clip, change](const fs::path& a) {
        std::string bytes = read(a / clip);
        change(bytes);
        write(a / clip, bytes);
        // The new object goes in front of "Loading Dots" and the searched text is put back at the
        // end, which keeps the list valid JSON. `play_on_start` makes the program ask for the
        // sound without any click in the script.
        replace(a / "scenes/startup.json", R"({"name": "Loading Dots",)",
                R"({"name": "Sound", "components": [{"type": "AudioSource", "clip": ")" + clip +
                    R"(", "play_on_start": true}]}, {"name": "Loading Dots",)");
    };
}

// Gives a WAV of 16-bit mono samples at 44.1 kHz (the game's sounds) `seconds` of silence.
void wav_lasting(std::string& wav, int seconds) {
    // The chunk is "data", a 4-byte size, then the samples, so cutting at +8 keeps everything up
    // to the samples. A second is 44100 samples of 2 bytes, 88200 bytes.
    std::size_t data = wav.find("data");
    wav.resize(data + 8);
    // 600 s make 52920000 bytes, and with the 44 header bytes that is the 52920044 the ten-minute
    // row expects. 120 s make about 10.6 MB, under the 16 MB limit, so that row gets as far as the
    // limit on length.
    wav += std::string(static_cast<std::size_t>(seconds) * 88200, '\0');
    wav.replace(data + 4, 4, le(static_cast<unsigned>(seconds) * 88200, 4));
}

// Ogg's page checksum: CRC-32 of polynomial 0x04c11db7, unreflected, over the page with the
// checksum's own bytes zero.
unsigned ogg_crc(const std::string& page) {
    // Starts at 0 and is not inverted at the end, unlike the CRC-32 of zip files. Each byte enters
    // at the top and is shifted out bit by bit. For a single byte 0x01 the set bit reaches the top
    // after seven shifts, and the eighth drops it and leaves the polynomial, 0x04c11db7.
    unsigned crc = 0;
    for (char c : page) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Says on an Ogg file's last page that its sound ends `seconds` in at 44.1 kHz.
void ogg_lasting(std::string& ogg, double seconds) {
    // A player takes the length of an Ogg sound from the last page's granule position, the count
    // of samples up to there. Raising it claims hours without adding any audio: 7200 s are
    // 317520000 samples.
    std::size_t at = ogg.rfind("OggS");
    auto granule = static_cast<unsigned long long>(seconds * 44100);
    // The granule position is 8 bytes from offset 6 of the page, low byte first. It has to be in
    // place before the checksum below is taken, which covers it.
    for (int i = 0; i < 8; ++i)
        ogg[at + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xff);
    // The last page runs to the end of the file. The checksum field (4 bytes at offset 22) is
    // zeroed in this copy only, then the result is written into the real page. With a stale
    // checksum a decoder would discard the page and the claimed length with it.
    std::string page = ogg.substr(at);
    page.replace(22, 4, std::string(4, '\0'));
    ogg.replace(at + 22, 4, le(ogg_crc(page), 4));
}

// One component of the start-up scene with `count` keys more.
std::function<void(const fs::path&)> component_with_keys(int count) {
    // The keys follow "type", which is the component's first key. So k0 is the second and k255 the
    // 257th, the one named in the expected message.
    return [count](const fs::path& a) {
        std::string keys;
        for (int i = 0; i < count; ++i)
            keys += R"("k)" + std::to_string(i) + R"(": 0, )";
        replace(a / "scenes/startup.json", R"({"type": "loading_dot", )",
                R"({"type": "loading_dot", )" + keys);
    };
}

// The start-up scene with one text replaced.
std::function<void(const fs::path&)> startup_with(std::string from, std::string to) {
    // For edits inside the start-up scene itself. `replace` fails the row if `from` is no longer
    // there, so the searched text must match the asset to the space.
    return [from, to](const fs::path& a) { replace(a / "scenes/startup.json", from, to); };
}

// The three camera rows (0, 1e-30 and -5) share this message: all lie below 0.01, and the tiny
// positive one shows that a plain test for above zero is not enough.
const char* const camera_size_range =
    R"(scenes/startup.json: object "Main Camera": key "components[0].size": expected a number from 0.01 to 10000)";

// GoogleTest finds this by the argument's type. Without it a failing test would print the row as
// raw bytes.
void PrintTo(const BadData& row, std::ostream* out) {
    *out << row.name;
}

// Rows with status 2 hold data the program must refuse. Those with status 0 must run on: either
// the data is just within a limit, or one picture or sound is left out with a message. The rows
// use the strings and helpers defined above, which are initialised in order from the top, so the
// table has to stay below them.
const BadData bad_data[] = {
    {"collection_is_a_folder",
     [](const fs::path& a) {
         // The folder exists, so the answer must be about its kind and not that an asset is
         // missing. The damaged scene is main.json, yet the refusal is expected from a run that
         // opens the start-up scene.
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
         // The path "devices/zero" has no ".." in it and the file can be opened, so only a look at
         // the file's type can stop it. Reading /dev/zero would never come to an end.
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
         // The file exists on the machine, so a check for existence alone would let it through.
         // The path has to be refused by where it leads.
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
         // This path comes back to the very file it replaces: into art, up to assets, up to the
         // scratch folder, then down into assets again. It must be refused all the same, because
         // it leaves the folder on the way.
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
    {"assets_folder_links_to_itself",
     [](const fs::path& a) {
         // The folder is replaced by a link to its own path, so following it never ends and the
         // system gives up with an error. The program has to treat that as a build list that isn't
         // there.
         fs::remove_all(a);
         fs::create_directory_symlink(a, a);
     },
     2, "no scenes/build.json in the assets folder"},
    {"build_list_links_to_itself",
     [](const fs::path& a) {
         // A relative link target is looked up from the link's own folder, so "build.json" here
         // means the link itself.
         fs::remove(a / "scenes/build.json");
         fs::create_symlink("build.json", a / "scenes/build.json");
     },
     2, "no scenes/build.json in the assets folder"},
    {"scene_file_links_to_itself",
     [](const fs::path& a) {
         fs::remove(a / "scenes/main.json");
         fs::create_symlink("main.json", a / "scenes/main.json");
     },
     2, R"(key "scenes[1].file": missing asset "scenes/main.json")"},
    {"position_beyond_a_float",
     startup_with(R"("name": "Background", "position": [0, 0, 0])",
                  R"("name": "Background", "position": [1e308, 0, 0])"),
     2,
     R"(scenes/startup.json: object "Background": key "position": expected [x, y] or [x, y, z], each from -100000 to 100000)"},
    {"rotation_near_the_largest_float",
     startup_with(R"({"name": "dot", "position": [-0.9, -4.3, 0],)",
                  R"({"name": "dot", "position": [-0.9, -4.3, 0], "rotation": [0, 0, 3e38],)"),
     2, R"(object "dot": key "rotation": expected [x, y] or [x, y, z], each from -3600 to 3600)"},
    {"scale_beyond_a_float",
     startup_with(R"("name": "Background", "position": [0, 0, 0])",
                  R"("name": "Background", "position": [0, 0, 0], "scale": [1, 1e308, 1])"),
     2, R"(object "Background": key "scale": expected [x, y] or [x, y, z], each from -10000 to 10000)"},
    {"scales_that_multiply_out_of_bounds",
     startup_with(R"({"name": "Loading Dots",)", R"({"name": "Loading Dots", "scale": [10000, 1, 1],
                  "children": [{"name": "inner", "scale": [10000, 1, 1]}],)"),
     2, R"(object "Loading Dots/inner": key "scale": with its parents' scales it is more than 100000 times)"},
    {"camera_size_0", startup_with(R"("size": 5,)", R"("size": 0,)"), 2, camera_size_range},
    {"camera_size_1e_minus_30", startup_with(R"("size": 5,)", R"("size": 1e-30,)"), 2, camera_size_range},
    {"camera_size_below_0", startup_with(R"("size": 5,)", R"("size": -5,)"), 2, camera_size_range},
    {"component_number_beyond_a_float", startup_with(R"("speedd": 0.25)", R"("speedd": 1e308)"), 2,
     R"(object "Loading Dots": key "components[0].speedd": expected a number from -1000000 to 1000000)"},
    {"frame_a_million_units_wide",
     [](const fs::path& a) {
         // 1e6 fits a float easily, so only the limit of 1000 world units can refuse it.
         replace(a / "sprites/startup.json", R"("size": [24, 10])", R"("size": [1e6, 10])");
     },
     2,
     R"(sprite collection "sprites/startup.json": key "frames[0].size": expected [width, height] in world units, each above 0 and at most 1000)"},
    {"scene_file_goes_on_after_a_nul",
     [](const fs::path& a) {
         // Appending leaves the whole valid scene in front. A parser that took the text as a C
         // string would stop at the NUL and accept the file. The NUL is built as a string of
         // length 1, since the literal "\0" would write nothing.
         std::ofstream(a / "scenes/startup.json", std::ios::binary | std::ios::app)
             << std::string(1, '\0') << "]}{";
     },
     2, "scenes/startup.json: not valid JSON: a NUL byte at byte "}, // just past the scene
    {"scene_file_of_4_gigabytes",
     [](const fs::path& a) { fs::resize_file(a / "scenes/startup.json", std::uintmax_t{4} << 30); }, 2,
     "scenes/startup.json: the file is 4294967296 bytes, more than the 16 MB a data file may be"},
    {"scene_of_50000_objects_with_references",
     [](const fs::path& a) { write(a / "scenes/startup.json", crowded_scene(50'000)); }, 2,
     R"(scenes/startup.json: key "objects[10000]": more than 10000 objects in one scene)"},
    {"scene_of_10000_objects_with_references",
     [](const fs::path& a) { write(a / "scenes/startup.json", crowded_scene(9'999)); }, 0, ""},
    {"build_list_of_100000_scenes",
     [](const fs::path& a) { write(a / "scenes/build.json", long_build_list(100'000)); }, 2,
     R"(scenes/build.json: key "scenes": more than 100 scenes in one build)"},
    {"component_of_200000_keys", component_with_keys(200'000), 2,
     R"(scenes/startup.json: an object with more than 256 keys (the 257th is "k255"))"},
    {"object_name_of_15_MB_and_an_unknown_key",
     startup_with(R"("name": "Background", "position": [0, 0, 0])",
                  R"("name": ")" + std::string(15'000'000, 'n') + R"(", "colour": 0)"),
     2, R"(nnnnnnnnnn..." (15000000 bytes): key "colour": unknown key)"},
    {"unknown_key_of_10_MB",
     startup_with(R"("name": "Background", "position": [0, 0, 0])",
                  R"("name": "Background", ")" + std::string(10'000'000, 'k') + R"(": 0)"),
     2,
     R"(object "Background": key "kkkkkkkkkk)" + std::string(110, 'k') +
         R"(..." (10000000 bytes): unknown key)"},
    {"sound_path_of_1_MB",
     [](const fs::path& a) {
         // The path is 7 + 1000000 + 4 bytes long, the 1000011 in the message, which must show
         // only its beginning.
         replace(a / "scenes/main.json", R"("clip": "sounds/pop.wav")",
                 R"("clip": "sounds/)" + std::string(1'000'000, 'p') + R"(.wav")");
     },
     2, R"(ppppp..." (1000011 bytes) cannot be read: File name too long)"},
    {"assets_folder_cannot_be_read", [](const fs::path& a) { fs::permissions(a, fs::perms::none); }, 2,
     R"(cannot read the assets folder)", true},
    {"sounds_folder_cannot_be_read",
     [](const fs::path& a) { fs::permissions(a / "sounds", fs::perms::none); }, 2,
     R"("sounds/pop.wav" cannot be read: Permission denied)", true},
    {"gif_under_a_png_name", background_from("art/big.png", huge_gif), 0,
     std::string(R"(image "art/big.png" )") + no_png_or_svg + " (it begins \"GIF89a"},
    {"bmp_under_a_png_name", background_from("art/big.png", huge_bmp), 0,
     std::string(R"(image "art/big.png" )") + no_png_or_svg + " (it begins \"BM"},
    {"svg_under_a_png_name", background_from("art/big.png", huge_svg), 0,
     R"(image "art/big.png" could not be drawn: it holds an SVG picture, not a PNG)"},
    {"png_under_an_svg_name", background_from("art/icon.svg", tiny_png), 0,
     R"(image "art/icon.svg" could not be drawn: it holds a PNG picture, not an SVG)"},
    {"tga_name", background_from("art/big.tga", huge_bmp), 2,
     R"(key "frames[0].image": "art/big.tga": a picture is an SVG or a PNG file)"},
    {"escaped_nul_in_a_picture_name",
     [](const fs::path& a) {
         replace(a / "sprites/startup.json", R"("image": "art/startup/background.svg")",
                 R"("image": "art/startup/background.svg\u0000.png")");
     },
     2, R"(key "frames[0].image": a path may not hold a NUL byte)"},
    {"escaped_nul_in_a_sound_name",
     [](const fs::path& a) {
         replace(a / "scenes/main.json", R"("clip": "sounds/pop.wav")",
                 R"("clip": "sounds/pop.wav\u0000.ogg")");
     },
     2, R"(a path may not hold a NUL byte)"},
    {"wav_at_1_hz",
     sound_at_start("sounds/pop.wav", [](std::string& w) { w.replace(24, 8, le(1, 4) + le(2, 4)); }), 0,
     R"(sound "sounds/pop.wav" could not be loaded: its header says 1 Hz (a sound is 8000 to 192000 Hz))"},
    {"wav_claiming_more_samples_than_it_holds",
     sound_at_start("sounds/pop.wav",
                    [](std::string& w) { w.replace(w.find("data") + 4, 4, le(0x7ffffff0, 4)); }),
     0,
     R"(sound "sounds/pop.wav" could not be loaded: its header says 2147483632 bytes of samples, more than the file holds)"},
    {"wav_of_ten_minutes", sound_at_start("sounds/pop.wav", [](std::string& w) { wav_lasting(w, 600); }), 0,
     R"(sound "sounds/pop.wav" could not be loaded: the file is 52920044 bytes, more than a clip may be (16 MB))"},
    {"wav_of_two_minutes", sound_at_start("sounds/pop.wav", [](std::string& w) { wav_lasting(w, 120); }), 0,
     R"(sound "sounds/pop.wav" could not be loaded: it lasts 120 s, longer than a clip may (60 s))"},
    {"ogg_of_two_hours_streamed",
     sound_at_start("sounds/music.ogg", [](std::string& o) { ogg_lasting(o, 7200); }), 0, ""},
    {"ogg_of_two_hours_while_the_music_streams",
     [](const fs::path& a) {
         // The changed copy gets a name of its own, so that music.ogg stays good and can play
         // beside it.
         std::string ogg = read(a / "sounds/music.ogg");
         ogg_lasting(ogg, 7200);
         write(a / "sounds/long.ogg", ogg);
         // Alone, a two-hour Ogg is accepted (the row before). Here the looping music comes first
         // in the scene, and the second long sound is then held to the 60 s limit of a clip.
         replace(
             a / "scenes/startup.json", R"({"name": "Loading Dots",)",
             R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/music.ogg",)"
             R"( "play_on_start": true, "loop": true}]}, {"name": "Long", "components": [{"type": "AudioSource",)"
             R"( "clip": "sounds/long.ogg", "play_on_start": true}]}, {"name": "Loading Dots",)");
     },
     0, R"(sound "sounds/long.ogg" could not be loaded: it lasts 7200 s, longer than a clip may (60 s))"},
    {"an_ogg_stream_that_is_a_flac",
     sound_at_start("sounds/music.ogg", [](std::string& o) { o.replace(0, 4, "fLaC"); }), 0,
     R"(sound "sounds/music.ogg" could not be loaded: it is neither a WAV nor an Ogg Vorbis file)"},
    {"flac_under_a_wav_name",
     sound_at_start("sounds/pop.wav", [](std::string& w) { w.replace(0, 4, "fLaC"); }), 0,
     R"(sound "sounds/pop.wav" could not be loaded: it is neither a WAV nor an Ogg Vorbis file)"},
    {"dots_that_stay_inside_are_fine",
     [](const fs::path& a) {
         // The counterpart of the rows that climb out: this path goes into art and back but never
         // above the assets folder, so it has to be accepted.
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
    // Every row gets a fresh copy, because the changes are destructive: some remove files or the
    // whole folder.
    fs::copy(DOLLROOM_ASSETS, assets, fs::copy_options::recursive);
    row.mutate(assets);
    // Three frames are enough to load and draw the start-up scene, and the run ends with its
    // script. A good row would otherwise go on until `timeout` stopped it.
    write(scratch.dir / "run.script", "frames 3\n");
    expect_run(
        run_program(scratch.dir, {"--assets", assets.string(), "--script", "run.script"}, row.as_nobody),
        row.status, row.says);
    if (row.as_nobody) { // give the rights back, so that the scratch folder can go
        // The outer folder comes first: while it is closed, a user other than root can't reach
        // `sounds` inside it, and this form of `fs::permissions` throws on failure.
        fs::permissions(assets, fs::perms::owner_all);
        fs::permissions(assets / "sounds", fs::perms::owner_all);
    }
}

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. It also ends up in the scratch folder's path.
INSTANTIATE_TEST_SUITE_P(Rows, BadDataRun, ::testing::ValuesIn(bad_data),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

// A run with the game's own assets and a bad command line or script. The last two members have
// defaults, so a row names them only when the script has another name or something must exist in
// the folder beforehand.
struct BadRun {
    const char* name;
    std::vector<std::string> args; // `file` is written from `script` first
    std::string script;
    int status;
    const char* says;
    std::string file = "run.script";
    std::function<void(const fs::path& dir)> prepare = {};
};

void PrintTo(const BadRun& row, std::ostream* out) {
    *out << row.name;
}

// Status 1 is for a step that fails while the script runs; 2 is for options, scripts, traces and
// logs that are refused or can't be written. /dev/full opens normally and fails on writing, as a
// full disk does. The split literal before "5n" ends the escape \x9b, which would otherwise take
// the 5 as a further hex digit.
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
    // A wait is bounded in frames as `frames` is: an hour at the smallest step would be 36 million.
    {"wait_of_too_many_frames",
     {"--fixed-step", "0.0001", "--script", "run.script"},
     "frames 1\nwait 3600\n",
     2,
     "run.script:2: wait 3600 would run 36000000 frames at a step of 0.0001 s; a wait runs at most "
     "1000000 frames (100 seconds at this step)"},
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
    {"screenshot_cannot_be_written",
     {"--script", "run.script"},
     "frames 1\nscreenshot full.png\n",
     1,
     R"(run.script:2: screenshot full.png: could not write "full.png")",
     "run.script",
     [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "full.png"); }},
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
    {"control_characters_in_an_option", {"--fast\x1b[2J"}, "", 2, R"(unknown option "--fast\x1b[2J")"},
    {"control_characters_in_a_scene_name",
     {"--scene", "\x1b]0;owned\x07", "--script", "run.script"},
     "frames 1\n",
     2,
     R"(no scene "\x1b]0;owned\x07")"},
    {"control_characters_in_a_script_name",
     {"--script", "run\x07.script"},
     "",
     2,
     R"(cannot read script "run\x07.script")"},
    {"control_characters_in_a_malformed_script_name",
     {"--script", "run\x1b[2J.script"},
     "beep\n",
     2,
     R"(run\x1b[2J.script:1: unknown command "beep")",
     "run\x1b[2J.script"},
    {"a_hundred_and_fifty_malformed_lines",
     {"--script", "run.script"},
     [] {
         std::string s;
         for (int i = 0; i < 150; ++i)
             s += "beep\n";
         return s;
     }(),
     2,
     "run.script:100: unknown command \"beep\"\nrun.script: 50 more malformed line(s)\n"},
    {"window_of_16384_square",
     {"--size", "16384x16384"},
     "",
     2,
     R"(--size needs WIDTHxHEIGHT in pixels (64 to 8192 a side, 7680x4320 pixels at most), got "16384x16384")"},
    {"script_resizes_to_16384_square",
     {"--script", "run.script"},
     "frames 1\nresize 16384x16384\n",
     2,
     "run.script:2: resize needs WIDTHxHEIGHT in pixels (64 to 8192 a side, 7680x4320 pixels at most)"},
    {"script_line_of_10_MB",
     {"--script", "run.script"},
     "beep" + std::string(10'000'000, 'p') + "\n",
     2,
     R"(run.script:1: unknown command "beeppppppp)"},
    {"failed_step_of_10_MB",
     {"--script", "run.script"},
     "click " + std::string(10'000'000, 'p') + "\n",
     1,
     R"(ppp... (10000006 bytes): no object at "ppp)"},
    {"option_of_100_KB", {"--" + std::string(100'000, 'o')}, "", 2, R"(unknown option "--ooooo)"},
    {"byte_order_mark", {"--script", "run.script"}, "\xEF\xBB\xBFwait 0.1\nexpect scene startup\n", 0, ""},
};

// Outputs that would make a run wait for good: a FIFO nothing reads (its opening waits for a
// reader), a folder, a socket.
std::function<void(const fs::path&)> fifo(std::string name) {
    // Opening a FIFO for writing normally blocks until someone reads it, so a program that just
    // opened its output would hang here and end with status 124. The mode lets the owner write, so
    // rights are not what stops it.
    return [name](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0); };
}

// Leaves a socket file where the program is told to write. Like `fifo`, it returns a preparation
// step that gets the scratch folder when its test runs.
std::function<void(const fs::path&)> unix_socket(std::string name) {
    return [name](const fs::path& dir) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::sockaddr_un at{};
        at.sun_family = AF_UNIX;
        std::string where = (dir / name).string();
        // `sun_path` is a small fixed array, so a long temporary folder fails here with a clear
        // message and nothing is written past its end. Strictly less leaves one byte of the zeroed
        // address as the terminator.
        ASSERT_LT(where.size(), sizeof at.sun_path);
        where.copy(at.sun_path, where.size());
        // Binding is what creates the file; no listening is needed for its type to be seen.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const ::sockaddr*>(&at), sizeof at), 0);
        ::close(fd); // the socket file stays
    };
}

// For the dump and screenshot steps, which give the same reason. Trace and log rows spell out
// theirs, with the file named.
const char* const nothing_reads = "it is a FIFO that nothing reads, so writing would wait for good";

// An unusable trace or log is refused with 2, while a dump or screenshot is a failed step and
// gives 1. The last two rows guard the other side: devices and pipes that do take writes must
// still be accepted, so a check for regular files only would be too strict.
const BadRun bad_outputs[] = {
    {"trace_to_a_fifo",
     {"--trace", "out", "--script", "run.script"},
     "frames 2\n",
     2,
     R"(cannot write trace file "out": it is a FIFO that nothing reads)",
     "run.script",
     fifo("out")},
    {"log_to_a_fifo",
     {"--log", "out", "--script", "run.script"},
     "frames 2\n",
     2,
     R"(cannot write log file "out": it is a FIFO that nothing reads)",
     "run.script",
     fifo("out")},
    {"dump_to_a_fifo",
     {"--script", "run.script"},
     "frames 1\ndump out.json\n",
     1,
     nothing_reads,
     "run.script",
     fifo("out.json")},
    {"screenshot_to_a_fifo",
     {"--script", "run.script"},
     "frames 1\nscreenshot out.png\n",
     1,
     nothing_reads,
     "run.script",
     fifo("out.png")},
    {"trace_to_a_folder",
     {"--trace", ".", "--script", "run.script"},
     "frames 2\n",
     2,
     R"(cannot write trace file ".": it is a folder, not a file)"},
    {"log_to_a_socket",
     {"--log", "out", "--script", "run.script"},
     "frames 2\n",
     2,
     R"(cannot write log file "out": it is a socket, not a file)",
     "run.script",
     unix_socket("out")},
    {"dump_to_a_folder",
     {"--script", "run.script"},
     "frames 1\ndump .\n",
     1,
     R"(run.script:2: dump .: could not write ".": it is a folder, not a file)"},
    {"trace_and_log_to_dev_null",
     {"--trace", "/dev/null", "--log", "/dev/null", "--script", "run.script"},
     "frames 2\ndump /dev/null\n",
     0,
     ""},
    {"trace_to_dev_stdout", {"--trace", "/dev/stdout", "--script", "run.script"}, "frames 2\n", 0, ""},
};

class BadCommandLine : public ::testing::TestWithParam<BadRun> {};

} // namespace

TEST_P(BadCommandLine, EndsWithTheRightStatusAndMessage) {
    // Nothing here changes the assets, so the rows use the originals and save the copy. What a run
    // writes goes by relative names into the scratch folder.
    const BadRun& row = GetParam();
    Scratch scratch;
    // Written even when the row names another script or none, so `row.file` may hold odd bytes, as
    // in the row whose script name contains an escape sequence.
    write(scratch.dir / row.file, row.script);
    if (row.prepare) row.prepare(scratch.dir);
    std::vector<std::string> args = {"--assets", DOLLROOM_ASSETS};
    // The row's options come after the assets folder, so an unknown one is met with otherwise good
    // arguments.
    args.insert(args.end(), row.args.begin(), row.args.end());
    expect_run(run_program(scratch.dir, args), row.status, row.says);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadCommandLine, ::testing::ValuesIn(bad_runs),
                         [](const auto& row) { return std::string(row.param.name); });
// The second table runs through the same test body. The prefix keeps the two sets of names apart
// and lets a filter pick just one.
INSTANTIATE_TEST_SUITE_P(Outputs, BadCommandLine, ::testing::ValuesIn(bad_outputs),
                         [](const auto& row) { return std::string(row.param.name); });

// More mouse moves at once than SDL's queue holds (65535): the ones dropped are one log line.
TEST(Floods, MouseMovesThatOverflowTheQueueAreSaidOnce) {
    Scratch scratch;
    // The moves have no frame between them, so they pile up in the queue: 70000 are 4465 more than
    // it holds. The x position wraps at 160 to stay within the window's width.
    std::string script;
    for (int i = 0; i < 70'000; ++i)
        script += "mouse-move " + std::to_string(i % 160) + " 10\n";
    // The single frame at the end lets the program work through the queue and finish normally,
    // which the expected status 0 depends on.
    write(scratch.dir / "run.script", script + "frames 1\n");
    auto r = run_program(scratch.dir, {"--assets", DOLLROOM_ASSETS, "--script", "run.script"});
    expect_run(r, 0, "event(s) not queued");
    std::size_t lines = 0;
    // Counts every occurrence of the phrase, starting one character past the last. A message per
    // dropped event would give thousands, and `expect_run` alone would accept that.
    for (std::size_t at = r.err.find("not queued"); at != std::string::npos;
         at = r.err.find("not queued", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.err.substr(0, 2000);
}
