#include "host/report_placement.h"

#include "platform/console.h"

namespace relevel {

namespace {

// The first row below the screen, which needs one more below it for the prompt.
constexpr int below_screen = screen_rows + 1;
// Row 24: the row program_end leaves the cursor on, as DOS's prompt would take it.
constexpr int prompt_row = screen_rows - 1;

std::string to_row(int row) { return "\x1b[" + std::to_string(row) + ";1H\x1b[K"; }

}  // namespace

PlacedReport placed_report(const ReportText& report, std::optional<TerminalSize> screen,
                           std::string_view ellipsis) {
    if (!screen || screen->rows < screen_rows || screen->columns < 2)
        return {"", report.whole(), "\n"};
    const auto columns = static_cast<std::size_t>(screen->columns);
    // Cleared before it is written: a line as wide as the terminal leaves the cursor on
    // its last column, where clearing would take that character away.
    if (screen->rows > below_screen)
        return {to_row(below_screen), report.fitted(columns, ellipsis), "\r\n"};
    return {to_row(prompt_row), report.fitted(columns - 1, ellipsis), "\r\n"};
}

}  // namespace relevel
