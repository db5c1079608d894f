/*
 * Draws a screen of character cells on a Windows console by comparing it with a copy of the cells
 * last written. render leads each frame: it blanks the window if the copy does not hold, sends one
 * span for each changed row through write_span, which also updates the copy, and moves the cursor
 * last. A console call that fails while drawing ends the frame with a RunTimeError.
 */
#include "hosts/windows/console_renderer.h"

#include "charset/cp437.h"
#include "platform/run_time_error.h"

namespace relevel {

namespace {

constexpr WORD intensity = FOREGROUND_INTENSITY;

[[noreturn]] void console_failed() { throw RunTimeError{runtime_err::device_io}; }

}  // namespace

WORD console_attribute(const Cell& cell, bool monochrome, WORD plain) {
    if (!monochrome) {
        // The masks drop the bits above the colour: foreground 31 on background 1 gives 0x1F, the
        // same as foreground 15.
        return static_cast<WORD>((cell.foreground & 15) | ((cell.background & 7) << 4));
    }
    WORD colours = plain & 0xFF;
    // Reverse swaps the two colour halves, so a plain 0x07 becomes 0x70. It is tested before
    // brightness, so a bright foreground on background 7 is shown reversed as well.
    if (cell.background >= 7) {
        return static_cast<WORD>(((colours & 0x0F) << 4) | (colours >> 4));
    }
    if (cell.foreground >= 8) return colours | intensity;
    return colours;
}

ConsoleRenderer::ConsoleRenderer(HANDLE output, SMALL_RECT window, WORD plain, bool monochrome)
    : output_(output), window_(window), plain_(plain), monochrome_(monochrome) {}

COORD ConsoleRenderer::position(int row, int column) const {
    return COORD{static_cast<SHORT>(window_.Left + column - 1),
                 static_cast<SHORT>(window_.Top + row - 1)};
}

void ConsoleRenderer::blank_window() {
    const DWORD width = static_cast<DWORD>(window_.Right - window_.Left + 1);
    // Covers the window's full extent, which may be larger than the screen; the spans never reach
    // the cells outside it.
    for (SHORT y = window_.Top; y <= window_.Bottom; ++y) {
        COORD start{window_.Left, y};
        DWORD done = 0;
        if (!FillConsoleOutputCharacterW(output_, L' ', width, start, &done) ||
            !FillConsoleOutputAttribute(output_, plain_, width, start, &done)) {
            console_failed();
        }
    }
}

void ConsoleRenderer::write_span(const ShadowScreen& screen, int row, int first, int last) {
    // Room for one row, so first and last must lie in the same row, within 1 to screen_columns.
    std::array<CHAR_INFO, screen_columns> cells{};
    const int count = last - first + 1;
    for (int i = 0; i < count; ++i) {
        const Cell& cell = screen.cell(row, first + i);
        cells[i].Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.ch));
        cells[i].Attributes = console_attribute(cell, monochrome_, plain_);
        shown_[(row - 1) * screen_columns + (first + i - 1)] = cell;
    }
    COORD from = position(row, first);
    COORD to = position(row, last);
    SMALL_RECT area{from.X, from.Y, to.X, to.Y};
    if (!WriteConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(count), 1},
                             COORD{0, 0}, &area)) {
        console_failed();
    }
    cells_sent_ += static_cast<std::size_t>(count);
}

void ConsoleRenderer::render(const ShadowScreen& screen) {
    bool sent = false;
    if (!shown_known_) {
        blank_window();
        sent = true;
    }
    for (int row = 1; row <= screen_rows; ++row) {
        // Columns count from 1, so 0 means that no change was found in this row.
        int first = 0;
        int last = 0;
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& shown = shown_[(row - 1) * screen_columns + (column - 1)];
            // Unchanged cells between two changes are sent again, to keep the row to one call:
            // changes in columns 3 and 10 send 8 cells. While the copy does not hold, every cell
            // counts as changed.
            if (shown_known_ && screen.cell(row, column) == shown) continue;
            if (first == 0) first = column;
            last = column;
        }
        if (first != 0) {
            write_span(screen, row, first, last);
            sent = true;
        }
    }
    // Set after the last row, so a first frame that throws part-way is begun again from a blank
    // window.
    shown_known_ = true;
    COORD cursor = position(screen.row(), screen.column());
    // The start value of -1, -1 matches no place in the window, so the first frame always sets the
    // cursor.
    if (cursor.X != cursor_.X || cursor.Y != cursor_.Y) {
        if (!SetConsoleCursorPosition(output_, cursor)) console_failed();
        cursor_ = cursor;
        sent = true;
    }
    if (sent) ++frames_sent_;
}

}  // namespace relevel
