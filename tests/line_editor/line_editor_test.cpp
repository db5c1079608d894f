#include "line_editor/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosted_console/shadow_screen.h"

namespace relevel {
namespace {

using K = Key::Kind;

// Keys written as text: CR, LF and DEL are Enter and Backspace, '~' a character CP437
// lacks, '^' a key that types nothing, every other byte a character.
std::vector<Key> keys(std::string_view typed) {
    std::vector<Key> out;
    for (char c : typed) {
        switch (c) {
            case '\r': out.push_back({K::carriage_return}); break;
            case '\n': out.push_back({K::line_feed}); break;
            case '\x7f': out.push_back({K::backspace}); break;
            case '~': out.push_back({K::unmapped}); break;
            case '^': out.push_back({K::other}); break;
            default: out.push_back({K::character, static_cast<uint8_t>(c)});
        }
    }
    return out;
}

struct Outcome {
    std::vector<std::string> lines;  // every line ended, then the one still open
    std::vector<LineFault> faults;   // of each of those lines
    int bells = 0;
};

// Feeds the keys to one editor, line after line, from row 10 at `column`.
Outcome edit(ShadowScreen& screen, int column, std::string_view typed, bool piped) {
    LineEditor editor(screen);
    Outcome out;
    screen.move_to(10, column);
    editor.start();
    for (const Key& key : keys(typed)) {
        const LineEditor::Result r = piped ? editor.take_piped(key) : editor.type(key);
        if (r == LineEditor::Result::refused) ++out.bells;
        if (r == LineEditor::Result::ended) {
            out.lines.push_back(editor.line());
            out.faults.push_back(editor.fault());
            screen.move_to(11 + static_cast<int>(out.lines.size()), column);
            editor.start();
        }
    }
    out.lines.push_back(editor.line());
    out.faults.push_back(editor.fault());
    return out;
}

TEST(LineEditor, WhatEachKeyDoesToTheLineAndItsEcho) {
    struct Case {
        const char* name;
        int column;
        std::string typed;
        bool piped;
        std::vector<std::string> lines;
        int bells;
        std::string echo;  // row 10 from the column, as CP437 bytes
        std::vector<LineFault> faults = {};  // of each line; none for all when empty
    };
    using F = LineFault;
    const std::string spaces28(28, ' ');
    const std::string longest(LineEditor::longest_piped_line, 'x');
    const Case cases[] = {
        {"a tab stays in the answer", 50, "do\tnor\r", false, {"do\tnor", ""}, 0, "do\tnor "},
        {"control bytes stay", 50, std::string("a\x01\0b\r", 5), false,
         {std::string("a\x01\0b", 4), ""}, 0, std::string("a\x01\0b ", 5)},
        {"the bell rings past the end of the field", 50, spaces28 + "SYSOP\r", false,
         {spaces28 + "S", ""}, 4, spaces28 + "S "},
        {"backspace at the end makes room again", 75, "abcdefgh\x7fXY\r", false,
         {"abcX", ""}, 5, "abcX"},
        {"backspace erases, not past the start", 20, "ab\x7f\x7f\x7f" "c\r", false,
         {"c", ""}, 0, "c  "},
        // A character CP437 lacks also spoils its line, until Backspace takes the line
        // back to where it came.
        {"a character CP437 lacks rings the bell", 20, "ab~c\rd\r", false, {"abc", "d", ""}, 1,
         "abc ", {F::unreadable, F::none, F::none}},
        {"backspace back to where it came takes it away", 20, "ab~c\x7f\r", false, {"ab", ""}, 1,
         "ab  "},
        {"backspace short of where it came keeps it", 20, "ab~cd\x7f\r", false, {"abc", ""}, 1,
         "abc  ", {F::unreadable, F::none}},
        {"backspace on an empty line takes away one that came first", 20, "~\x7f" "ab\r", false,
         {"ab", ""}, 1, "ab "},
        {"keys that type nothing are ignored", 20, "a^b\r", false, {"ab", ""}, 0, "ab "},
        {"CR LF is one Enter", 20, "a\r\nb\r\n", false, {"a", "b", ""}, 0, "a "},
        {"LF alone is Enter", 20, "a\n\nb\r", false, {"a", "", "b", ""}, 0, "a "},
        {"CR CR is two", 20, "a\r\rb\r", false, {"a", "", "b", ""}, 0, "a "},
        {"an LF after another key is Enter", 20, "a\r^\n", false, {"a", "", ""}, 0, "a "},
        {"piped: past the field end the line goes on without echo", 75, "abcdefgh\nxy\n",
         true, {"abcdefgh", "xy", ""}, 0, "abcd"},
        {"piped: padding past the field end never cuts the answer", 50,
         spaces28 + "SYSOP\r\nxy\r\n", true, {spaces28 + "SYSOP", "xy", ""}, 0, spaces28 + "S"},
        // A line longer than the longest ends as too long at the first character too many.
        {"piped: a longer line ends as too long, the rest is dropped up to a CR LF", 75,
         std::string(300, 'x') + "\r\nxy\r\n", true, {longest, "xy", ""}, 0, "xxxx",
         {F::too_long, F::none, F::none}},
        {"piped: a line of the longest length is whole", 75, longest + "\r\nxy\n", true,
         {longest, "xy", ""}, 0, "xxxx"},
        {"piped: one character more is too long", 75, longest + "x\nxy\n", true,
         {longest, "xy", ""}, 0, "xxxx", {F::too_long, F::none, F::none}},
        {"piped: so is one that CP437 lacks", 75, longest + "~\nxy\n", true, {longest, "xy", ""},
         0, "xxxx", {F::too_long, F::none, F::none}},
        {"piped: a line that fits the field exactly", 75, "abcd\nxy\n", true,
         {"abcd", "xy", ""}, 0, "abcd"},
        {"piped: an unmapped character is refused", 20, "a~b\nc\n", true, {"ab", "c", ""}, 1,
         "ab ", {F::unreadable, F::none, F::none}},
        {"piped: so is a key that types nothing", 20, "do^nor\nc\n", true, {"donor", "c", ""},
         1, "donor ", {F::unreadable, F::none, F::none}},
        // A line is taken whole: a control byte in it edits nothing.
        {"piped: a backspace spoils the line", 20, "donorx\x7f\nc\n", true,
         {"donorx", "c", ""}, 1, "donorx ", {F::unreadable, F::none, F::none}},
        {"piped: so does a tab", 20, "do\tnor\nc\n", true, {"donor", "c", ""}, 1, "donor ",
         {F::unreadable, F::none, F::none}},
        {"piped: and any other control byte", 20, std::string("a\x01\0b\x1f\nc\n", 8), true,
         {"ab", "c", ""}, 3, "ab ", {F::unreadable, F::none, F::none}},
        // Bytes not taken count as the line's too (DOSBox's NUL sends 0 bytes for ever):
        // such a line ends as too long, never held a byte at a time.
        {"piped: a longer line of bytes not taken is too long", 20,
         std::string(300, '\0') + "\nxy\n", true, {"", "xy", ""}, 255, " ",
         {F::too_long, F::none, F::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowScreen screen;
        const Outcome out = edit(screen, c.column, c.typed, c.piped);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(out.faults, c.faults.empty() ? std::vector<LineFault>(c.lines.size(), F::none)
                                               : c.faults);
        EXPECT_EQ(out.bells, c.bells);
        const int last = std::min(80, c.column + static_cast<int>(c.echo.size()) - 1);
        EXPECT_EQ(screen.row_text(10, c.column, last), c.echo);
    }
}

// Where each character that could not be taken came, as the refusal shows it: the length
// of the line then; Backspace takes those back with what followed them.
TEST(LineEditor, NotesWhereEachCharacterNotTakenCame) {
    struct Case {
        std::string typed;
        bool piped;
        std::vector<std::size_t> places;
    };
    for (const Case& c : {Case{"a~b~~c", false, {1, 2, 2}}, Case{"~ab", false, {0}},
                          Case{"ab~cd\x7f", false, {2}}, Case{"a~b~c\x7f", false, {1}},
                          Case{"ab~c\x7f", false, {}}, Case{"do^n~or", true, {2, 3}},
                          Case{"abc", false, {}}}) {
        SCOPED_TRACE(c.typed);
        ShadowScreen screen;
        LineEditor editor(screen);
        editor.start();
        for (const Key& key : keys(c.typed)) c.piped ? editor.take_piped(key) : editor.type(key);
        EXPECT_EQ(editor.untaken_places(), c.places);
        EXPECT_EQ(editor.fault(), c.places.empty() ? LineFault::none : LineFault::unreadable);
        editor.start();
        EXPECT_TRUE(editor.untaken_places().empty()) << "a new line starts without";
    }
}

TEST(LineEditor, TheEchoNeverReachesTheFrame) {
    ShadowScreen screen;
    screen.move_to(10, 1);
    LineEditor editor(screen);
    editor.start();
    for (const Key& key : keys(std::string(100, 'x'))) editor.type(key);
    EXPECT_EQ(editor.line(), std::string(78, 'x'));
    EXPECT_EQ(screen.column(), 79);
    EXPECT_EQ(screen.cell(10, 79).ch, ' ');
}

TEST(LineEditor, TheLfOfACrLfIsNoKeyPress) {
    ShadowScreen screen;
    LineEditor editor(screen);
    editor.start();
    EXPECT_EQ(editor.type({K::carriage_return}), LineEditor::Result::ended);
    EXPECT_TRUE(editor.completes_enter({K::line_feed}));
    EXPECT_FALSE(editor.completes_enter({K::line_feed})) << "only the one LF";
    editor.type({K::carriage_return});
    EXPECT_FALSE(editor.completes_enter({K::character, 'x'}));
    EXPECT_FALSE(editor.completes_enter({K::line_feed})) << "a key came between";
}

}  // namespace
}  // namespace relevel
