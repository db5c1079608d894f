#pragma once
// The line after the run as it goes to a POSIX terminal, placed by the shared rule
// (main_support/report_placement.h): on the terminal of the final screen, a control that takes
// the cursor to the line's row and clears that row, then the line and a line end
// (CR LF); anywhere else the line whole and "\n".
#include <optional>
#include <string>
#include <string_view>

#include "main_support/report_placement.h"
#include "main_support/report_text.h"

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
