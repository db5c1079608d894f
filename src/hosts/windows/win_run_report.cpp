#include "hosts/windows/win_run_report.h"

#include <algorithm>
#include <string>

#include "main_support/host_start.h"
#include "main_support/report_placement.h"
#include "main_support/run_report.h"
#include "hosts/windows/wide_text.h"
#include "hosts/windows/win_console.h"
#include "hosts/windows/win_signals.h"

namespace relevel {

bool write_placed_report(HANDLE output, const ReportText& report, std::string_view ellipsis) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return false;
    const SMALL_RECT& window = info.srWindow;
    const TerminalSize size{window.Bottom - window.Top + 1, window.Right - window.Left + 1};
    const ReportPlacement placed = place_report(report, size, ellipsis);
    if (placed.row == 0) return false;
    const COORD at{window.Left, static_cast<SHORT>(window.Top + placed.row - 1)};
    // The whole row at once: the line, then blanks to the window's edge.
    std::wstring row = widen(placed.text);
    row.resize(std::max(row.size(), static_cast<std::size_t>(size.columns)), L' ');
    if (!write_cells(output, at, row, info.wAttributes)) return false;
    SetConsoleCursorPosition(output, COORD{window.Left, static_cast<SHORT>(at.Y + 1)});
    return true;
}

// On the console that shows the final screen the line is placed beside it; elsewhere (a
// file, a pipe) it is written whole.
void write_run_report(const RunState& state, const HostDos& dos, bool screen_shown) {
    const ReportText report = run_report_text(state, dos, console_event_words);
    if (screen_shown && write_placed_report(GetStdHandle(STD_ERROR_HANDLE), report, "\u2026"))
        return;
    write_standard_error(report.whole() + "\n");
}

}  // namespace relevel
