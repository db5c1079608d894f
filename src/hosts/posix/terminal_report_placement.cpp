#include "hosts/posix/terminal_report_placement.h"

namespace relevel {

PlacedReport placed_report(const ReportText& report, std::optional<TerminalSize> screen,
                           std::string_view ellipsis) {
    ReportPlacement placed = place_report(report, screen, ellipsis);
    if (placed.row == 0) return {"", std::move(placed.text), "\n"};
    // Cleared before it is written: a line as wide as the terminal leaves the cursor on
    // its last column, where clearing would take that character away.
    return {"\x1b[" + std::to_string(placed.row) + ";1H\x1b[K", std::move(placed.text), "\r\n"};
}

}  // namespace relevel
