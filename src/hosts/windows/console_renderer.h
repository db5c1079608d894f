#pragma once
// Draws a ShadowScreen on a Windows console screen buffer with WriteConsoleOutputW, cell
// changes only: CP437 bytes as their Unicode glyphs, PC colours as console attributes.
// It draws into the window that was visible at the start, from its top-left cell, and
// leaves the buffer's other rows alone, so the last frame stays visible after the end.
#include <windows.h>

#include <array>
#include <cstddef>

#include "hosted_console/shadow_screen.h"

namespace relevel {

// The console attribute of a cell. Colour: the PC colour pair itself (the console's
// attribute bits are the PC's), blinking shown steady in its colour. monochrome: the
// four monochrome pairs in the console's own colours `plain` (normal; bright; bright for
// bright blinking; reverse), any other pair as the one it is closest to.
WORD console_attribute(const Cell& cell, bool monochrome, WORD plain);

class ConsoleRenderer {
public:
    // window: the visible window of `output` in buffer coordinates, at least 80x25;
    // plain: the console's attributes at the start, which the rest of the window gets.
    ConsoleRenderer(HANDLE output, SMALL_RECT window, WORD plain, bool monochrome);

    // Writes every cell that differs from the last frame, a span of each changed row,
    // then puts the console's cursor at the screen's. The first frame, and the first
    // after invalidate(), blanks the whole window and writes all 2000 cells. Throws
    // RunTimeError{57} when the console cannot be written.
    void render(const ShadowScreen& screen);
    // Forgets what the console shows.
    void invalidate() {
        shown_known_ = false;
        cursor_ = COORD{-1, -1};
    }

    // The buffer position of a screen position (1-based row and column).
    COORD position(int row, int column) const;
    std::size_t cells_sent() const { return cells_sent_; }
    std::size_t frames_sent() const { return frames_sent_; }

private:
    void blank_window();
    void write_span(const ShadowScreen& screen, int row, int first, int last);

    HANDLE output_;
    SMALL_RECT window_;
    WORD plain_;
    bool monochrome_;
    std::array<Cell, screen_rows * screen_columns> shown_{};
    bool shown_known_ = false;
    COORD cursor_{-1, -1};
    std::size_t cells_sent_ = 0;
    std::size_t frames_sent_ = 0;
};

}  // namespace relevel
