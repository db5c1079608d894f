#include "hosts/posix/terminal_report_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main_support/report_text.h"
#include "vterm_screen.h"

namespace relevel {
namespace {

using testing_vterm::VtermScreen;

const std::string ellipsis = "\xe2\x80\xa6";  // …

// What the final screen leaves on a terminal: each of rows 1-25 full to column 79 with a
// letter of its own, the cursor at the start of row 24 as program_end leaves it.
void draw_final_screen(VtermScreen& terminal) {
    std::string bytes = "\x1b[H\x1b[2J";
    for (int row = 1; row <= 25; ++row)
        bytes += "\x1b[" + std::to_string(row) + ";1H" + std::string(79, static_cast<char>('A' + row - 1));
    terminal.feed(bytes + "\x1b[24;1H");
}

std::u32string row_of(char letter) { return std::u32string(79, static_cast<char32_t>(letter)); }

// The line after the run on the terminal that shows the final screen: no row of it
// scrolls away. At 25 and 26 rows it replaces row 24, cleared to its end and at least one
// column short of the width, and the prompt comes on row 25; on a taller terminal it
// stands on row 26, whole when it fits the width (here exactly).
TEST(ReportPlacement, TheLineLeavesTheFinalScreenWhole) {
    const std::string path = "/home/sysop/dos/c/WC30/ALLUSERS.DAT";
    const std::string words = ": 48 user records modified before it";
    const ReportText text("relevel: " + marked_path(path, 3) + words);
    const std::string whole = "relevel: " + path + words;
    ASSERT_EQ(whole.size(), 80u) << "as wide as the terminal";
    struct Case {
        int rows, columns;
        int line_row;
        std::u32string shown;
    };
    const std::u32string shortened = U"relevel: /home/sysop/\u2026/c/WC30/ALLUSERS.DAT" +
                                     std::u32string(words.begin(), words.end());
    const std::u32string as_it_is(whole.begin(), whole.end());
    for (const Case& c : {Case{25, 80, 24, shortened}, Case{26, 80, 24, shortened},
                          Case{40, 80, 26, as_it_is}, Case{40, 120, 26, as_it_is}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        VtermScreen terminal(true, c.rows, c.columns);
        draw_final_screen(terminal);
        const PlacedReport placed = placed_report(text, TerminalSize{c.rows, c.columns}, ellipsis);
        terminal.feed(placed.to_row + placed.text + placed.line_end);
        EXPECT_EQ(terminal.row_text(1, 1, 79), row_of('A')) << "nothing scrolled";
        EXPECT_EQ(terminal.row_text(23, 1, 79), row_of('W'));
        EXPECT_EQ(terminal.row_text(25, 1, 79), row_of('Y'));
        if (c.line_row == 26) {
            EXPECT_EQ(terminal.row_text(24, 1, 79), row_of('X'));
        }
        const int n = static_cast<int>(c.shown.size());
        EXPECT_EQ(terminal.row_text(c.line_row, 1, n), c.shown);
        EXPECT_EQ(terminal.row_text(c.line_row, n + 1, c.columns),
                  std::u32string(static_cast<std::size_t>(c.columns - n), U' '))
            << "cleared to the end";
        EXPECT_EQ(terminal.cursor_row(), c.line_row + 1);
        EXPECT_EQ(terminal.cursor_column(), 1);
    }
}

TEST(ReportPlacement, AnywhereElseTheLineIsWrittenWhole) {
    const std::string path = "/home/sysop/dos/c/WC30/ALLUSERS.DAT";
    const ReportText text("relevel: " + marked_path(path, 3) + ": 1 user record modified");
    const PlacedReport placed = placed_report(text, std::nullopt, ellipsis);
    EXPECT_EQ(placed.to_row + placed.text + placed.line_end,
              "relevel: " + path + ": 1 user record modified\n");
}

}  // namespace
}  // namespace relevel
