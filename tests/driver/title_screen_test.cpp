// The title screen: frame, banner, separator and the DOS version line, cell by cell.
#include <gtest/gtest.h>

#include "driver_run.h"

namespace relevel::testing {
namespace {

const std::string banner[] = {
    std::string(" RELEVEL version ") + RELEVEL_VERSION + " ",
    " Renames a security level throughout the Wildcat! 3.x user database ",
    " Copyright (c) the relevel developers"};

struct Pair {
    uint8_t fg, bg;
};

struct DisplayCase {
    const char* name;
    bool colour;
    Pair frame;    // 7 on 0 as mapped
    Pair message;  // 15 on 0 as mapped
};

class TitleScreen : public ::testing::TestWithParam<DisplayCase> {};

void put(std::array<std::array<Cell, 80>, 25>& screen, int row, int col, std::string_view text,
         Pair p) {
    for (char c : text) screen[row - 1][col++ - 1] = Cell{static_cast<uint8_t>(c), p.fg, p.bg};
}

// With MAKEWILD.DAT absent, the screen holds only the title screen and the message on row
// 12: the whole 80x25 screen is compared with the layout built here.
TEST_P(TitleScreen, WholeScreenCellByCell) {
    const DisplayCase& c = GetParam();
    DriverRun run(c.colour);
    EXPECT_EQ(run.run(), 1);

    std::array<std::array<Cell, 80>, 25> want;
    for (auto& r : want) r.fill(Cell{' ', c.frame.fg, c.frame.bg});
    const std::string bar(77, '\xCD');
    put(want, 1, 1, "\xC9" + bar + "\xBB", c.frame);
    put(want, 25, 1, "\xC8" + bar + "\xBC", c.frame);
    for (int r = 2; r <= 24; ++r) {
        put(want, r, 1, "\xBA", c.frame);
        put(want, r, 79, "\xBA", c.frame);
    }
    for (int k = 0; k < 3; ++k)
        put(want, k + 2, 40 - static_cast<int>(banner[k].size()) / 2, banner[k], c.frame);
    put(want, 5, 1, "\xCC" + bar + "\xB9", c.frame);
    put(want, 24, 28, "DOS Version 5.00 detected.", c.frame);
    const std::string message = "No MAKEWILD.DAT in the current directory - nothing done.";
    put(want, 12, 40 - static_cast<int>(message.size()) / 2, message, c.message);

    for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) {
            const Cell& got = run.console.screen.cell(r, col);
            const Cell& exp = want[r - 1][col - 1];
            ASSERT_EQ(got, exp) << "row " << r << " column " << col << ": '" << char(got.ch)
                                << "' " << int(got.foreground) << " on " << int(got.background);
        }
    // program_end leaves the cursor at the start of row 24.
    EXPECT_EQ(run.console.screen.row(), 24);
    EXPECT_EQ(run.console.screen.column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Displays, TitleScreen,
                         ::testing::Values(DisplayCase{"Colour", true, {11, 1}, {14, 1}},
                                           DisplayCase{"Monochrome", false, {7, 0}, {15, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The banner, each line with its spaces: one at both ends of lines 1 and 2, one at the
// start of line 3 alone.
TEST(TitleLines, TheBannerWithItsSpaces) {
    DriverRun run;
    run.run();
    EXPECT_EQ(run.state.title1, banner[0]);
    EXPECT_EQ(run.state.title2, banner[1]);
    EXPECT_EQ(run.state.title3, banner[2]);
}

struct VersionCase {
    uint8_t major, minor;
    int16_t number;
    const char* shown;
    int16_t dos_class;
    uint8_t open_mode;  // of MAKEWILD.DAT and SECLEVEL.DAT
};

class DosVersionLine : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DosVersionLine, NumberTextClassAndOpenMode) {
    const VersionCase& c = GetParam();
    DriverRun run;
    run.add_bbs(standard_bbs());
    run.dos.version_major = c.major;
    run.dos.version_minor = c.minor;
    run.type({""});  // the run ends at the first prompt
    run.run();

    EXPECT_EQ(run.state.dos_version_number, c.number);
    EXPECT_EQ(run.state.dos_class, c.dos_class);
    std::string line = std::string("DOS Version ") + c.shown + " detected.";
    EXPECT_EQ(run.row(24, 28, 27 + static_cast<int>(line.size())), line);
    EXPECT_EQ(run.row(24, 2, 27), std::string(26, ' '));
    int opens = 0;
    for (const auto& call : run.dos.log)
        if (call.service == "open") {
            ++opens;
            EXPECT_EQ(call.mode, c.open_mode) << call.name;
        }
    EXPECT_EQ(opens, 2);  // MAKEWILD.DAT and SECLEVEL.DAT
}

INSTANTIATE_TEST_SUITE_P(Versions, DosVersionLine,
                         ::testing::Values(VersionCase{2, 11, 211, "2.11", 2, 2},
                                           VersionCase{2, 99, 299, "2.99", 2, 2},
                                           VersionCase{3, 0, 300, "3.00", 4, 0x40},
                                           VersionCase{3, 30, 330, "3.30", 4, 0x40},
                                           VersionCase{5, 0, 500, "5.00", 4, 0x40},
                                           VersionCase{0, 30, 30, "0.30", 2, 2},
                                           VersionCase{10, 0, 1000, "10.00", 4, 0x40}));

}  // namespace
}  // namespace relevel::testing
