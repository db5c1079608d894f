#include "screen/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

namespace relevel {
namespace {

using fakes::ScreenRig;

const std::string top = "\xC9" + std::string(77, '\xCD') + "\xBB";
const std::string bottom = "\xC8" + std::string(77, '\xCD') + "\xBC";
const std::string separator = "\xCC" + std::string(77, '\xCD') + "\xB9";
const std::string blank_inside = "\xBA" + std::string(77, ' ') + "\xBA";

// A whole frame row (columns 1-79) of an inside row holding text centred.
std::string framed(const std::string& text) {
    std::string row = blank_inside;
    int start = 40 - static_cast<int>(text.size()) / 2;
    row.replace(static_cast<std::size_t>(start - 1), text.size(), text);
    return row;
}

struct MessageCase {
    std::size_t length;
    int start;   // first column printed
    int cursor;  // cursor column afterwards
};

class ShowMessageLengths : public testing::TestWithParam<MessageCase> {};

TEST_P(ShowMessageLengths, CentresOnColumn40AndCutsTo76) {
    const MessageCase c = GetParam();
    ScreenRig rig;
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    rig.console.move_to(10, 5);
    show_message(rig.screen, text);

    const std::string shown = text.substr(0, 76);
    EXPECT_EQ(rig.screen.message_line, shown);
    EXPECT_EQ(rig.console.screen.row(), 10);
    EXPECT_EQ(rig.console.screen.column(), c.cursor);
    std::string expected(80, ' ');
    expected.replace(static_cast<std::size_t>(c.start - 1), shown.size(), shown);
    EXPECT_EQ(rig.console.screen.row_text(10), expected);
    // Nothing reaches the side borders' columns.
    EXPECT_EQ(rig.console.screen.cell(10, 1).ch, ' ');
    EXPECT_EQ(rig.console.screen.cell(10, 78).ch, ' ');
}

INSTANTIATE_TEST_SUITE_P(WorkedTable, ShowMessageLengths,
                         testing::Values(MessageCase{0, 40, 40}, MessageCase{1, 40, 41},
                                         MessageCase{2, 39, 41}, MessageCase{3, 39, 42},
                                         MessageCase{75, 3, 78}, MessageCase{76, 2, 78},
                                         MessageCase{77, 2, 78}, MessageCase{80, 2, 78}));

TEST(ShowMessage, PrintsInColoursInEffectAndKeepsBordersOfAFramedRow) {
    ScreenRig rig;
    draw_frame(rig.screen, "", "", "");
    rig.console.set_colours(14, 1);
    rig.console.move_to_row(12);
    show_message(rig.screen, std::string(76, 'X'));
    EXPECT_EQ(rig.console.screen.row_text(12, 1, 79), "\xBA" + std::string(76, 'X') + " \xBA");
    EXPECT_EQ(rig.console.screen.cell(12, 2), (Cell{'X', 14, 1}));
    EXPECT_EQ(rig.console.screen.cell(12, 1).foreground, 11);  // the frame's own colour
}

TEST(ShowMessage, EmptyTextReplacesTheMessageLine) {
    ScreenRig rig;
    show_message(rig.screen, "FIRST");
    show_message(rig.screen, "");
    EXPECT_EQ(rig.screen.message_line, "");
}

struct TitleCase {
    const char* t1;
    const char* t2;
    const char* t3;
    int separator_row;  // 0: none
};

class DrawFrameTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(DrawFrameTitles, DrawsWholeRows) {
    const TitleCase c = GetParam();
    ScreenRig rig;
    rig.console.set_colours(15, 4);
    rig.console.print("old contents");
    rig.screen.message_line = "before";
    draw_frame(rig.screen, c.t1, c.t2, c.t3);

    const std::string titles[] = {c.t1, c.t2, c.t3};
    const auto& s = rig.console.screen;
    EXPECT_EQ(s.row_text(1, 1, 79), top);
    EXPECT_EQ(s.row_text(25, 1, 79), bottom);
    for (int row = 2; row <= 24; ++row) {
        std::string expected = blank_inside;
        if (row == c.separator_row) expected = separator;
        else if (row <= 4) expected = framed(titles[row - 2]);
        EXPECT_EQ(s.row_text(row, 1, 79), expected) << "row " << row;
    }
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.cell(row, 80), (Cell{' ', 11, 1}));
    // Everything is in 7 on 0 as mapped for the colour display, which stays in effect.
    EXPECT_EQ(s.cell(13, 40), (Cell{' ', 11, 1}));
    EXPECT_EQ(s.cell(2, 1), (Cell{0xBA, 11, 1}));
    EXPECT_EQ(s.foreground(), 11);
    EXPECT_EQ(s.background(), 1);

    std::string last_title = "before";
    for (const auto& t : titles)
        if (!t.empty()) last_title = t;
    EXPECT_EQ(rig.screen.message_line, last_title);
}

INSTANTIATE_TEST_SUITE_P(
    AllCombinations, DrawFrameTitles,
    testing::Values(TitleCase{"", "", "", 0}, TitleCase{"ONE", "", "", 3},
                    TitleCase{"", "TWO", "", 4}, TitleCase{"", "", "THREE", 5},
                    TitleCase{"ONE", "TWO", "", 4}, TitleCase{"ONE", "", "THREE", 5},
                    TitleCase{"", "TWO", "THREE", 5}, TitleCase{"ONE", "TWO", "THREE", 5}));

TEST(DrawFrame, UsesMonochromePairWhenNothingAnswers) {
    ScreenRig rig(fakes::ScriptedHardware::nothing());
    draw_frame(rig.screen, "T", "", "");
    EXPECT_EQ(rig.console.screen.cell(1, 1), (Cell{0xC9, 7, 0}));
    EXPECT_EQ(rig.console.screen.cell(10, 10), (Cell{' ', 7, 0}));
}

TEST(DrawFrame, LongTitleIsCutInsideTheFrame) {
    ScreenRig rig;
    draw_frame(rig.screen, std::string(90, 'L'), "", "");
    EXPECT_EQ(rig.console.screen.row_text(2, 1, 79), "\xBA" + std::string(76, 'L') + " \xBA");
    EXPECT_EQ(rig.screen.message_line.size(), 76u);
}

TEST(ClearRows, BlanksInsideOnlyInColoursInEffect) {
    ScreenRig rig;
    draw_frame(rig.screen, "A", "B", "C");
    for (int row = 20; row <= 24; ++row) {
        rig.console.move_to(row, 2);
        rig.console.print(std::string(77, '#'));
    }
    rig.console.move_to(22, 80);
    rig.console.print("Z");
    rig.console.set_colours(14, 1);
    const auto before = rig.console.screen;

    clear_rows(rig.screen, 5, 4);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(rig.console.screen.row_text(row), before.row_text(row)) << "row " << row;

    clear_rows(rig.screen, 22, 23);
    const auto& s = rig.console.screen;
    for (int row : {22, 23}) {
        EXPECT_EQ(s.row_text(row, 1, 79), blank_inside);
        EXPECT_EQ(s.cell(row, 2), (Cell{' ', 14, 1}));
        EXPECT_EQ(s.cell(row, 1), before.cell(row, 1));
    }
    EXPECT_EQ(s.cell(22, 80).ch, 'Z');
    for (int row : {20, 21, 24}) EXPECT_EQ(s.row_text(row), before.row_text(row));
}

TEST(ClearRows, SingleRow) {
    ScreenRig rig;
    rig.console.move_to(7, 1);
    rig.console.print(std::string(80, '#'));
    clear_rows(rig.screen, 7, 7);
    EXPECT_EQ(rig.console.screen.row_text(7), "#" + std::string(77, ' ') + "##");
}

}  // namespace
}  // namespace relevel
