// The script language: what each line turns into, and which lines are refused with their number.
#include "app/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using app::Command;
using app::parse_script;
using Kind = Command::Kind;

namespace {

// Checks how script text becomes commands and errors. Tests of valid lines mostly go through a
// helper that parses a single line and hands back its command, while tests of line numbers and
// refusals parse a longer text and look at both lists. Parsing carries on past a bad line, so one
// result can hold commands and errors together. The last test reads the format's document and
// compares its table with the parser's own list of commands.
struct Good {
    const char* line;
    Kind kind;
    std::string path;
    std::vector<double> values;
};

// Its checks don't stop the test, so one bad line in a table does not hide the others. With no
// command to give, it returns a default one instead of reading an empty list.
Command only(const char* line) {
    auto s = parse_script(line);
    EXPECT_TRUE(s.errors.empty()) << line << ": " << (s.errors.empty() ? "" : s.errors[0].why);
    EXPECT_EQ(s.commands.size(), 1u) << line;
    return s.commands.empty() ? Command{} : s.commands[0];
}

} // namespace

TEST(ScriptParse, LinesBecomeCommandsWithPathsTakenWholeAndNumbersFromTheEnd) {
    // Names are not quoted: what the numbers at the end leave over is the path, spaces included,
    // even two in a row. In "dot (2) 1.5 -2" the "(2)" is no number, so it stays in the name. 3600
    // and 1000000 are the largest wait and frame count accepted, and the picture's extension may
    // be in capitals.
    const Good cases[] = {
        {"wait 3", Kind::wait, "", {3}},
        {"wait 0", Kind::wait, "", {0}},
        {"frames 12", Kind::frames, "", {12}},
        {"wait 3600", Kind::wait, "", {3600}},
        {"frames 1000000", Kind::frames, "", {1000000}},
        {"click dot (1)", Kind::click, "dot (1)", {}},
        {"press Room/Window  frame", Kind::press, "Room/Window  frame", {}},
        {"release", Kind::release, "", {}},
        {"mouse-up", Kind::mouse_up, "", {}},
        {"screenshot out/shot.PNG", Kind::screenshot, "out/shot.PNG", {}},
        {"dump scene.json", Kind::dump, "scene.json", {}},
        {"resize 720x1280", Kind::resize, "", {720, 1280}},
        {"expect scene doll selection", Kind::expect_scene, "doll selection", {}},
        {"expect log sound on hogya hy", Kind::expect_log, "sound on hogya hy", {}},
        {"expect position dot (2) 1.5 -2", Kind::expect_position, "dot (2)", {1.5, -2}},
        {"expect position a b 1 2 3", Kind::expect_position, "a b", {1, 2, 3}},
        // Only three numbers are taken: a fourth from the end belongs to the path.
        {"expect position item 7 1 2 3", Kind::expect_position, "item 7", {1, 2, 3}},
        {"expect scale Play 1.1 1.1 1", Kind::expect_scale, "Play", {1.1, 1.1, 1}},
        {"expect rotation Arrow (left) -90", Kind::expect_rotation, "Arrow (left)", {-90}},
        {"expect inside Kitchen Items -6.6 -3.1 6.6 5",
         Kind::expect_inside,
         "Kitchen Items",
         {-6.6, -3.1, 6.6, 5}},
        {"expect sound sounds/no.wav 2", Kind::expect_sound, "", {2}},
        {"expect sound sounds/no.wav", Kind::expect_sound, "", {}},
        {"quit", Kind::quit, "", {}},
    };
    for (const auto& c : cases) {
        Command got = only(c.line);
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.path, c.path) << c.line;
        EXPECT_EQ(got.values, c.values) << c.line;
        // The command keeps its source line as written, beside the parsed parts.
        EXPECT_EQ(got.text, c.line);
    }
}

TEST(ScriptParse, PointerCommandsTakeAPathOrTwoNumbers) {
    // The first number is the finger and the two after it are the point, so 3 goes to finger and
    // 360.5 to y.
    Command at = only("touch-down 3 640 360.5");
    EXPECT_EQ(at.kind, Kind::touch_down);
    EXPECT_EQ(at.finger, 3);
    ASSERT_TRUE(at.at);
    EXPECT_FLOAT_EQ(at.at->y, 360.5f);

    Command named = only("touch-move 3 dot (1)");
    EXPECT_EQ(named.kind, Kind::touch_move);
    // A command holds a point or a path. The empty point is what tells a caller to use the name.
    EXPECT_FALSE(named.at);
    EXPECT_EQ(named.path, "dot (1)");

    // A name that merely starts with a number is still a name.
    EXPECT_EQ(only("touch-down 1 2 dolls").path, "2 dolls");

    // Mouse commands have no finger number, so both numbers belong to the point.
    Command mouse = only("mouse-down 10 20");
    ASSERT_TRUE(mouse.at);
    EXPECT_FLOAT_EQ(mouse.at->x, 10);
    EXPECT_EQ(only("touch-cancel 9").finger, 9);
}

TEST(ScriptParse, FlagsAndFrameNamesComeFromTheLastWord) {
    // Only the last word is the flag; the three before it form one path, with no quotes needed.
    Command active = only("expect active main grid buttons false");
    EXPECT_EQ(active.path, "main grid buttons");
    EXPECT_FALSE(active.flag);
    Command drawn = only("expect drawn dot (1) true");
    EXPECT_EQ(drawn.path, "dot (1)");
    EXPECT_TRUE(drawn.flag);
    Command sprite = only("expect sprite Next Arrow pressed");
    EXPECT_EQ(sprite.path, "Next Arrow");
    EXPECT_EQ(sprite.name, "pressed");
}

TEST(ScriptParse, CommentsBlankLinesAndLineEndingsAreSkippedButCounted) {
    // Five lines with mixed endings: a comment, a blank, the wait, an indented comment and the
    // click. Both commands keep their place in the text, 3 and 5, not their place among the
    // commands.
    auto s =
        parse_script("# args: --scene x\r\n\r\nwait 1   # a second\r\n   # indented comment\nclick Play#1\n");
    ASSERT_TRUE(s.errors.empty());
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 3);
    // The trailing comment and the spaces before it are gone from the kept text.
    EXPECT_EQ(s.commands[0].text, "wait 1");
    // '#' only starts a comment at the start of a word, so names may hold it.
    EXPECT_EQ(s.commands[1].path, "Play#1");
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_TRUE(parse_script("").commands.empty());
}

TEST(ScriptParse, EveryMalformedLineIsReportedWithItsNumber) {
    // Each line breaks one rule. Commands without arguments refuse extra words, as in "release
    // now". In "expect position 1 2" the numbers leave no path, and in "expect drawn true" the
    // flag is the only word. "expect inside Room 1 2 0 3" has its third number below its first, so
    // the box would be inside out. ".png" has an extension but no name before it.
    const char* bad[] = {
        "jump 3",
        "wait",
        "wait -1",
        "wait soon",
        "wait nan",
        "frames 1.5",
        "frames -2",
        "wait 3600.5", // a run stays bounded
        "wait 1e308",
        "frames 1000001",
        "frames 9223372036854775807",
        "click",
        "release now",
        "mouse-down 10",
        "mouse-move 10 20 30",
        "touch-down x 10 20",
        "touch-down 1",
        "touch-up 1 2",
        "screenshot shot.jpg",
        "screenshot .png",
        "dump",
        "resize 720",
        "resize 720x12.5",
        "resize 32x1280",
        "resize 16384x16384", // a window no display shows
        "resize 7681x4320",
        "resize x1280",
        "expect",
        "expect colour Play red",
        "expect scene",
        "expect active Play yes",
        "expect drawn true",
        "expect position Play 1",
        "expect position 1 2",
        "expect scale Play 1 1",
        "expect rotation Play",
        "expect sprite Play",
        "expect sound",
        "expect sound sounds/a.wav many",
        "expect sound sounds/a.wav -1",
        "expect inside Room 1 2 3",
        "expect inside Room 1 2 0 3",
        "quit now",
    };
    std::string text = "wait 1\n";
    for (const char* line : bad)
        text += std::string(line) + "\n";
    auto s = parse_script(text);
    EXPECT_EQ(s.commands.size(), 1u);
    // Exactly one error for each bad line, in the order of the text. Stops on a wrong count, as
    // the loop below indexes the errors by position.
    ASSERT_EQ(s.errors.size(), std::size(bad));
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(s.errors[i].line, static_cast<int>(i) + 2) << bad[i];
        EXPECT_FALSE(s.errors[i].why.empty()) << bad[i];
    }
    EXPECT_NE(s.errors[0].why.find("unknown command \"jump\""), std::string::npos) << s.errors[0].why;
}

TEST(ScriptParse, TextEchoedToTheTerminalKeepsPrintableCharactersAndEscapesTheRest) {
    // Escaping works byte by byte, so a refused character of three bytes gives three escapes,
    // while whole printable characters pass unchanged. Some literals are split in two because a
    // hex escape takes in every hex digit after it: "\x9b6n" in one piece would read 9b6 as a
    // single number.
    const std::pair<std::string, std::string> cases[] = {
        {"Doll 3 / dot (1)", "Doll 3 / dot (1)"},
        {"\x1b[2J\x07\x7f\r", "\\x1b[2J\\x07\\x7f\\x0d"},
        {"caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\x80", "caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\x80"},
        {"\xc2\x9b"
         "6n",
         "\\xc2\\x9b6n"},                             // a C1 control, as UTF-8
        {"\x9b\xff\xc0\xaf", "\\x9b\\xff\\xc0\\xaf"}, // stray and overlong bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"a\xe2\x80\xae"
         "b",
         "a\\xe2\\x80\\xaeb"},      // a direction override
        {"\xe2\x98", "\\xe2\\x98"}, // cut short at the end
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(app::printable(in), out) << in;
}

TEST(ScriptParse, AByteOrderMarkAtTheStartIsSkipped) {
    // The second line's mark becomes part of its first word, so that line is an unknown command.
    // The error shows the mark's bytes escaped, where they would otherwise be invisible.
    auto s = parse_script("\xEF\xBB\xBFwait 1\n\xEF\xBB\xBFwait 2\n");
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].values, std::vector<double>{1});
    ASSERT_EQ(s.errors.size(), 1u); // only the first line's mark is one
    EXPECT_EQ(s.errors[0].why, "unknown command \"\\xef\\xbb\\xbfwait\"");
}

// The command table of docs/script-format.md is the parser's own, row for row and in its order:
// a command or a check added to one and not the other fails here.
TEST(ScriptParse, TheDocumentedCommandsAreTheParsersRowForRow) {
    std::ifstream in(std::string(DOLLROOM_ASSETS) + "/../docs/script-format.md");
    ASSERT_TRUE(in) << "docs/script-format.md";
    std::vector<std::string> documented;
    bool in_table = false;
    for (std::string line; std::getline(in, line);) {
        // The heading must match to the character. If it is changed in the document, no rows are
        // collected and each of the parser's rows is reported as having no partner.
        if (line == "| command | what it does |") {
            in_table = true;
            continue;
        }
        // The divider also starts with "| ", so it has to be skipped before the test for a row, or
        // it would be collected as one.
        if (!in_table || line.starts_with("| ---")) continue;
        // The first line that is not a row ends the table, so later tables in the document are not
        // read.
        if (!line.starts_with("| ")) break;
        documented.push_back(line);
    }
    std::vector<std::string> rows;
    for (auto [usage, description] : app::command_reference())
        rows.push_back("| " + std::string(usage) + " | " + std::string(description) + " |");
    // Runs to the longer of the two lists, with "(no row)" standing in past the end of the
    // shorter. A row missing in the middle shifts those after it, so the first mismatch reported
    // is the one to look at.
    for (std::size_t i = 0; i < std::max(rows.size(), documented.size()); ++i)
        EXPECT_EQ(i < documented.size() ? documented[i] : "(no row)", i < rows.size() ? rows[i] : "(no row)")
            << "row " << i + 1 << " of the table (documented, then the parser's)";
}
