/*
 * Draws through a WinConsole on a real Windows console, then reads cells, attributes, cursor and
 * modes back through the rig and compares them with the shadow screen or with literal values. Each
 * fixture test starts from the same buffer and window, and x_of and y_of turn the program's rows
 * and columns into buffer coordinates. Printing changes only the shadow screen, so a test calls
 * present, present_due or restore before it looks for its output on the console. The two tests
 * outside the fixture do without a console: one checks the attribute mapping alone, the other
 * gives WinConsole handles to the NUL device.
 */
#include "hosts/windows/win_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console_rig.h"
#include "fakes/scripted_clock.h"
#include "fakes/tone_recorder.h"
#include "charset/cp437.h"
#include "hosted_console/emulated_pc.h"
#include "platform/run_time_error.h"
#include "screen/frame.h"
#include "screen/screen.h"

namespace relevel {
namespace {

using testing_winhost::ConsoleRig;

// The console: a buffer of 100x60 whose window of 90x30 starts at column 5, row 10, so
// the screen's top-left cell is there.
constexpr SHORT left = 5;
constexpr SHORT top = 10;
// Larger than the 80x25 screen on purpose: the 10 columns and 5 rows left over let a test check
// what happens to the rest of the window.
constexpr SHORT window_columns = 90;
constexpr SHORT window_rows = 30;
// The console's own attribute, 7 on 0. Blanks beyond the 80x25 screen are expected in it, and
// monochrome output is derived from it.
constexpr WORD plain = 0x07;

// Screen columns and rows count from 1 and buffer coordinates from 0, hence the minus one: column
// 1 is x 5, column 80 is x 84, row 25 is y 34.
SHORT x_of(int column) { return static_cast<SHORT>(left + column - 1); }
SHORT y_of(int row) { return static_cast<SHORT>(top + row - 1); }

class WinConsoleTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test draws on a missing console
    // or on a window of another shape.
    void SetUp() override {
        ASSERT_TRUE(rig.ok()) << "no console: the test runs in a console of its own";
        ASSERT_TRUE(rig.resize(100, 60, left, top, window_columns, window_rows));
        SetConsoleTextAttribute(rig.output, plain);
    }

    // Every cell of the 80x25 screen on the console, in glyph and attribute.
    void expect_console_shows(const ShadowScreen& screen, bool monochrome = false) {
        for (int row = 1; row <= screen_rows; ++row) {
            std::vector<CHAR_INFO> cells = rig.read(y_of(row), x_of(1), x_of(screen_columns));
            for (int column = 1; column <= screen_columns; ++column) {
                const Cell& cell = screen.cell(row, column);
                const CHAR_INFO& shown = cells[static_cast<std::size_t>(column - 1)];
                // ASSERT stops at the first wrong cell, so a bad frame gives one message and not
                // up to 2000. It leaves only this helper; the calling test goes on.
                ASSERT_EQ(shown.Char.UnicodeChar, cp437_to_unicode(cell.ch))
                    << "row " << row << ", column " << column;
                // The expected value comes from console_attribute, so this checks that the cell
                // was sent as mapped. The mapping itself is pinned by the literal attributes in
                // the tests.
                ASSERT_EQ(shown.Attributes, console_attribute(cell, monochrome, plain))
                    << "row " << row << ", column " << column;
            }
        }
    }

    ConsoleRig rig;
    EmulatedPc colour_pc{false};
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
};

TEST_F(WinConsoleTest, AFrameDrawnByTheScreenRoutinesReadsBackCellByCell) {
    WinConsole console(rig.input, rig.output, false);
    Screen screen{console, colour_pc, clock, tones, {}};
    draw_frame(screen, "RELEVEL", "Security level renamer", "");
    console.move_to(12, 1);
    show_message(screen, "Old level: \x01 PREVIEW");
    console.move_to(14, 33);
    console.present();

    expect_console_shows(console.screen());
    // The double-line box characters as their Unicode glyphs, in 11 on 1 (7 on 0 mapped
    // for colour), also in column 80 outside the frame.
    EXPECT_EQ(rig.text(y_of(1), x_of(1), x_of(3)), L"\u2554\u2550\u2550");
    EXPECT_EQ(rig.at(x_of(79), y_of(1)).Char.UnicodeChar, L'\u2557');
    EXPECT_EQ(rig.at(x_of(1), y_of(4)).Char.UnicodeChar, L'\u2560');
    EXPECT_EQ(rig.at(x_of(79), y_of(25)).Char.UnicodeChar, L'\u255D');
    // An attribute holds the background in its high four bits and the foreground in its low four,
    // so 11 on 1 reads 0x1B.
    EXPECT_EQ(rig.at(x_of(1), y_of(1)).Attributes, 0x1B);
    EXPECT_EQ(rig.at(x_of(80), y_of(25)).Attributes, 0x1B);
    // The frame is 79 columns wide, so a centred title of 7 letters has 36 columns on each side
    // and fills columns 37 to 43.
    EXPECT_EQ(rig.text(y_of(2), x_of(37), x_of(43)), L"RELEVEL");
    // The console's cursor stands where the screen's does.
    COORD cursor = rig.info().dwCursorPosition;
    EXPECT_EQ(cursor.X, x_of(33));
    EXPECT_EQ(cursor.Y, y_of(14));
}

TEST_F(WinConsoleTest, EveryByteShowsAsItsGlyphControlBytesIncluded) {
    WinConsole console(rig.input, rig.output, false);
    console.clear_screen();
    console.move_to(2, 1);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    console.print(all);
    console.present();

    expect_console_shows(console.screen());
    // Bell, line feed, carriage return and escape are glyphs, not controls.
    EXPECT_EQ(rig.at(x_of(8), y_of(2)).Char.UnicodeChar, L'\u2022');
    // Byte b of the first 80 stands in column b + 1 of row 2: column 8 holds 7, column 11 holds
    // 10, column 14 holds 13 and column 28 holds 27. Byte 0 in column 1 shows as a space.
    EXPECT_EQ(rig.at(x_of(11), y_of(2)).Char.UnicodeChar, L'\u25D9');
    EXPECT_EQ(rig.at(x_of(14), y_of(2)).Char.UnicodeChar, L'\u266A');
    EXPECT_EQ(rig.at(x_of(28), y_of(2)).Char.UnicodeChar, L'\u2190');
    EXPECT_EQ(rig.at(x_of(1), y_of(2)).Char.UnicodeChar, L' ');
}

TEST_F(WinConsoleTest, BlinkingTextStaysVisibleInItsColour) {
    WinConsole console(rig.input, rig.output, false);
    console.clear_screen();
    console.set_colours(30, 1);  // yellow blinking on blue
    console.print("B");
    console.set_colours(20, 0);  // red blinking on black
    console.print("R");
    console.present();

    // Foregrounds from 16 up are the blinking forms of 0 to 15: 30 is 14 with blink and 20 is 4
    // with blink. The blink must not reach the attribute's top bit, which on Windows brightens the
    // background.
    EXPECT_EQ(rig.at(x_of(1), y_of(1)).Attributes, 0x1E);
    EXPECT_EQ(rig.at(x_of(2), y_of(1)).Attributes, 0x04);
    EXPECT_EQ(rig.text(y_of(1), x_of(1), x_of(2)), L"BR");
}

TEST_F(WinConsoleTest, AfterTheFirstFrameOnlyWhatChangedIsSent) {
    WinConsole console(rig.input, rig.output, false);
    console.clear_screen();
    console.present();
    ASSERT_TRUE(console.renderer());
    // The first frame has nothing to compare with, so all 80 x 25 = 2000 cells go out.
    EXPECT_EQ(console.renderer()->cells_sent(), 2000u);

    // A cell the program did not change keeps what another writer put there.
    CHAR_INFO marker{};
    marker.Char.UnicodeChar = L'M';
    marker.Attributes = 0x4F;
    SMALL_RECT area{x_of(10), y_of(10), x_of(10), y_of(10)};
    // Written straight to the console, so the renderer does not know of it. Were the next frame to
    // send the whole screen, this cell would turn blank again.
    ASSERT_TRUE(WriteConsoleOutputW(rig.output, &marker, COORD{1, 1}, COORD{0, 0}, &area));

    console.move_to(20, 30);
    console.print("AB");
    console.present();
    EXPECT_EQ(console.renderer()->cells_sent(), 2002u);
    EXPECT_EQ(rig.text(y_of(20), x_of(30), x_of(31)), L"AB");
    EXPECT_EQ(rig.at(x_of(10), y_of(10)).Char.UnicodeChar, L'M');

    const std::size_t frames = console.renderer()->frames_sent();
    console.present();
    EXPECT_EQ(console.renderer()->frames_sent(), frames) << "nothing changed, nothing sent";
}

// Prints change only the shadow screen; the pass's frame point draws them, at most 30
// frames a second, as on a POSIX terminal.
TEST_F(WinConsoleTest, PrintsAloneDrawNothingUntilAFrameIsDue) {
    WinConsole console(rig.input, rig.output, false);
    console.clear_screen();
    console.present();
    ASSERT_TRUE(console.renderer());
    const std::size_t frames = console.renderer()->frames_sent();
    // At 30 frames a second one falls due about every 33 ms, so 50 ms of printing is sure to pass
    // that point. An unchanged count then shows that print itself does not draw.
    const auto start = std::chrono::steady_clock::now();
    do {
        console.move_to(12, 10);
        console.print("record");
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50));
    EXPECT_EQ(console.renderer()->frames_sent(), frames);
    console.present_due();
    EXPECT_EQ(console.renderer()->frames_sent(), frames + 1);
    EXPECT_EQ(rig.text(y_of(12), x_of(10), x_of(15)), L"record");
}

TEST_F(WinConsoleTest, TheFirstFrameBlanksTheWindowAndNothingOutsideIt) {
    // A letter and colour that the console under test does not draw, so a cell that was written
    // can be told from one left alone.
    rig.fill(L'Z', 0x4E);
    WinConsole console(rig.input, rig.output, false);
    console.clear_screen();
    console.present();

    // The window beyond the 80x25 screen: blank in the console's own colours.
    for (auto [x, y] : {std::pair{x_of(81), y_of(1)}, std::pair{x_of(90), y_of(25)},
                        std::pair{x_of(1), y_of(26)}, std::pair{x_of(90), y_of(30)}}) {
        // The four cells lie at the near and far edges of the spare area: columns 81 and 90, rows
        // 26 and 30.
        CHAR_INFO cell = rig.at(x, y);
        EXPECT_EQ(cell.Char.UnicodeChar, L' ') << x << "," << y;
        EXPECT_EQ(cell.Attributes, plain) << x << "," << y;
    }
    // The buffer outside the window keeps what it held.
    for (auto [x, y] : {std::pair{SHORT{left - 1}, y_of(1)}, std::pair{x_of(91), y_of(1)},
                        std::pair{x_of(1), SHORT{top - 1}}, std::pair{x_of(1), y_of(31)}}) {
        // Each cell is one step beyond a window edge: x 4 and x 95 beside columns 5 to 94, y 9 and
        // y 40 beside rows 10 to 39.
        CHAR_INFO cell = rig.at(x, y);
        EXPECT_EQ(cell.Char.UnicodeChar, L'Z') << x << "," << y;
        EXPECT_EQ(cell.Attributes, 0x4E) << x << "," << y;
    }
}

TEST_F(WinConsoleTest, RestorePutsTheSettingsBackAndLeavesTheLastFrameVisible) {
    // Settings a console might start with: no processed output, a hidden cursor.
    ASSERT_TRUE(SetConsoleMode(rig.output, ENABLE_WRAP_AT_EOL_OUTPUT));
    // An invisible cursor of half the cell's height, so that both the size and the visibility have
    // to be put back.
    CONSOLE_CURSOR_INFO hidden{50, FALSE};
    ASSERT_TRUE(SetConsoleCursorInfo(rig.output, &hidden));
    ASSERT_TRUE(SetConsoleTextAttribute(rig.output, 0x2A));
    DWORD input_mode = 0;
    ASSERT_TRUE(GetConsoleMode(rig.input, &input_mode));
    {
        // The block ends the console's life before the settings are compared, so its destructor
        // must not disturb what the two restores left.
        WinConsole console(rig.input, rig.output, false);
        DWORD mode = 0;
        GetConsoleMode(rig.output, &mode);
        EXPECT_NE(mode & ENABLE_PROCESSED_OUTPUT, 0u) << "the bell must ring, not show";
        CONSOLE_CURSOR_INFO during{};
        GetConsoleCursorInfo(rig.output, &during);
        EXPECT_TRUE(during.bVisible);

        console.clear_screen();
        console.move_to(23, 79);
        console.print_line_end();
        console.move_to(24, 1);
        console.print("last words");  // within the frame interval: not drawn yet
        console.restore();
        console.restore();  // a second restore changes nothing
    }
    EXPECT_EQ(rig.text(y_of(24), x_of(1), x_of(10)), L"last words");
    EXPECT_EQ(rig.at(x_of(1), y_of(24)).Attributes, 0x07) << "drawn in the screen's colours";
    COORD cursor = rig.info().dwCursorPosition;
    // Ten characters from column 1 leave the cursor in column 11, ready for whatever writes to the
    // console next.
    EXPECT_EQ(cursor.X, x_of(11));
    EXPECT_EQ(cursor.Y, y_of(24));
    DWORD mode = 0;
    GetConsoleMode(rig.output, &mode);
    EXPECT_EQ(mode, static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    CONSOLE_CURSOR_INFO after{};
    GetConsoleCursorInfo(rig.output, &after);
    EXPECT_EQ(after.dwSize, 50u);
    EXPECT_FALSE(after.bVisible);
    EXPECT_EQ(rig.info().wAttributes, 0x2A);
    DWORD input_after = 0;
    GetConsoleMode(rig.input, &input_after);
    EXPECT_EQ(input_after, input_mode);
}

TEST_F(WinConsoleTest, AConsoleThatNeverDrewLeavesTheWindowAlone) {
    rig.fill(L'Z', 0x4E);
    {
        WinConsole console(rig.input, rig.output, false);
        // Choosing colours is not drawing. A destructor that sent a frame regardless would wipe
        // what the window showed before.
        console.set_colours(15, 1);
    }
    EXPECT_EQ(rig.at(x_of(1), y_of(1)).Char.UnicodeChar, L'Z');
    EXPECT_EQ(rig.at(x_of(40), y_of(12)).Attributes, 0x4E);
}

TEST_F(WinConsoleTest, MonochromeShowsThePairsInTheConsolesOwnColours) {
    WinConsole console(rig.input, rig.output, true);
    console.clear_screen();
    const std::pair<int, int> pairs[] = {{7, 0}, {15, 0}, {31, 0}, {0, 7}};
    for (auto [foreground, background] : pairs) {
        console.set_colours(foreground, background);
        console.print("x");
    }
    console.present();
    // 31 is 15 with blink and comes out as 15 does; 0 on 7 is the plain pair reversed.
    const WORD expected[] = {0x07, 0x0F, 0x0F, 0x70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.at(x_of(1 + i), y_of(1)).Attributes, expected[i]) << i;
    }
    expect_console_shows(console.screen(), true);
}

TEST(ConsoleAttribute, MonochromeFollowsTheConsolesColoursAndTakesTheNearestPair) {
    struct Case {
        int foreground, background;
        WORD plain, expected;
    };
    // With a plain of 0x70, a bright foreground raises 0 to 8 and gives 0x78, and 0 on 7 swaps the
    // halves to 0x07. Pairs outside the usual ones fall to the plain or the reversed form: 3 on 5
    // keeps 0x1E, 9 on 7 gives 0xE1. Blinking 20 shows as bright. Of 0x8007 only the colour byte
    // counts.
    for (Case c : {Case{7, 0, 0x70, 0x70}, Case{15, 0, 0x70, 0x78}, Case{31, 0, 0x70, 0x78},
                   Case{0, 7, 0x70, 0x07}, Case{3, 5, 0x1E, 0x1E}, Case{9, 7, 0x1E, 0xE1},
                   Case{20, 0, 0x07, 0x0F}, Case{7, 0, 0x8007, 0x07}}) {
        Cell cell{'x', static_cast<uint8_t>(c.foreground), static_cast<uint8_t>(c.background)};
        EXPECT_EQ(console_attribute(cell, true, c.plain), c.expected)
            << c.foreground << " on " << c.background << ", plain " << c.plain;
    }
}

TEST_F(WinConsoleTest, AWindowSmallerThan80x25IsRefusedAndItsSizeTold) {
    struct Case {
        SHORT columns, rows;
        bool too_small;
    };
    for (Case c : {Case{79, 25, true}, Case{80, 24, true}, Case{80, 25, false},
                   Case{90, 30, false}}) {
        // The buffer stays 100x60 throughout, so a check that measured the buffer and not the
        // window would accept every case.
        ASSERT_TRUE(rig.resize(100, 60, 0, 0, c.columns, c.rows));
        int rows = 0;
        int columns = 0;
        EXPECT_EQ(console_too_small(rig.output, rows, columns), c.too_small)
            << c.columns << "x" << c.rows;
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
    }
}

TEST(WinConsoleWithoutAConsole, DrawingIsARunTimeErrorAndTheSizeIsNotRefused) {
    // NUL opens like a file, but console calls on it fail, which stands for output sent somewhere
    // other than a console.
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    int rows = 0;
    int columns = 0;
    // A size that cannot be read is not a size too small: the run goes on, and the failure shows
    // at the first drawing.
    EXPECT_FALSE(console_too_small(nul, rows, columns));
    {
        WinConsole console(nul, nul, false);
        try {
            console.print("x");
            console.present();
            ADD_FAILURE() << "no RunTimeError";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number, runtime_err::device_io);
        }
        // Restoring has to return quietly after the failed drawing, since an exception from here
        // would end the test.
        console.restore();
    }
    CloseHandle(nul);
}

}  // namespace
}  // namespace relevel
