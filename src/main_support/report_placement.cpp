#include "main_support/report_placement.h"

#include "platform/console.h"

namespace relevel {

namespace {

// The first row below the screen, which needs one more below it for the prompt.
constexpr int below_screen = screen_rows + 1;
// Row 24: the row program_end leaves the cursor on, as DOS's prompt would take it.
constexpr int prompt_row = screen_rows - 1;

}  // namespace

ReportPlacement place_report(const ReportText& report, std::optional<TerminalSize> screen,
                             std::string_view ellipsis) {
    if (!screen || screen->rows < screen_rows || screen->columns < 2) return {0, report.whole()};
    const auto columns = static_cast<std::size_t>(screen->columns);
    if (screen->rows > below_screen) return {below_screen, report.fitted(columns, ellipsis)};
    return {prompt_row, report.fitted(columns - 1, ellipsis)};
}

}  // namespace relevel
