#pragma once
// Where the line after the run goes on the terminal that shows the final 80x25 screen, so
// that the screen stays whole and nothing scrolls. On a terminal of 25 or 26 rows: row 24,
// where a DOS prompt would follow the program, cleared to its end and one column short of
// the terminal's width, then a line end that brings the shell's prompt to row 25 (on row
// 26 of 26 that line end would scroll the screen). On a taller terminal: the first row
// below the screen, as wide as the terminal. Anywhere else (a log, a pipe, a terminal
// without the screen) the line is written whole.
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal_size.h"
#include "launch/report_text.h"

namespace relevel {

// The line as it goes out, in three parts, so that only its words are converted to the
// locale's character set.
struct PlacedReport {
    std::string to_row;    // the control that takes the cursor to its row and clears that
    std::string text;      // the words (UTF-8), fitted to the row
    std::string line_end;  // "\r\n" on the terminal, "\n" anywhere else
};

// screen: the size of the terminal standard error writes to when that terminal shows the
// final screen; nullopt otherwise. ellipsis stands for what a shortened line leaves out.
PlacedReport placed_report(const ReportText& report, std::optional<TerminalSize> screen,
                           std::string_view ellipsis);

}  // namespace relevel
