#pragma once
// Where the line after the run goes on the terminal or console window that shows the
// final 80x25 screen, so that the screen stays whole and nothing scrolls. The rule is every
// host's; only the writing is the host's own (hosts/posix/terminal_report_placement.h,
// hosts/windows/win_run_report.h). On a terminal of 25 or 26 rows: row 24, where a DOS prompt would
// follow the program, cleared to its end and one column short of the terminal's width,
// then a line end that brings the shell's prompt to row 25 (on row 26 of 26 that line end
// would scroll the screen). On a taller terminal: the first row below the screen, as wide
// as the terminal. Anywhere else (a log, a pipe, a terminal without the screen) the line
// is written whole.
#include <optional>
#include <string>
#include <string_view>

#include "main_support/report_text.h"

namespace relevel {

// The size of a terminal, or of a console's window.
struct TerminalSize {
    int rows = 0;
    int columns = 0;
    bool operator==(const TerminalSize&) const = default;
};

struct ReportPlacement {
    // The row of the terminal (1 = top) the line replaces, cleared to its end before the
    // line is written, with a line end after it that leaves the cursor at the start of the
    // row below; 0 when the line is written whole where output stands.
    int row = 0;
    std::string text;  // the words (UTF-8), fitted to the row
};

// screen: the size of the terminal the line goes to when that terminal shows the final
// screen at its top-left; nullopt otherwise. ellipsis stands for what a shortened line
// leaves out.
ReportPlacement place_report(const ReportText& report, std::optional<TerminalSize> screen,
                             std::string_view ellipsis);

}  // namespace relevel
