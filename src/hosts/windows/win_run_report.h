#pragma once
// The line after the run on the Windows console that shows the final screen, placed by
// the shared rule (main_support/report_placement.h) in the console's window.
#include <windows.h>

#include <string_view>

#include "main_support/report_text.h"

namespace relevel {

// Writes the line on `output`, a console whose window shows the final screen at its
// top-left: its row cleared to the window's right edge in the console's own colours, the
// line written there (with cell writes, which neither wrap nor scroll), and the cursor
// put at the start of the row below. Gives false, having written nothing, when `output`
// is not a console or the rule gives no row to its window; the line is then written whole.
bool write_placed_report(HANDLE output, const ReportText& report, std::string_view ellipsis);

}  // namespace relevel
