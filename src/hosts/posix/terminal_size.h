#pragma once
// The terminal's size before the run: a terminal smaller than 80x25 is asked to grow, with
// the window-size control that xterm-compatible terminals accept, and given its own size
// back at the end.
#include <chrono>
#include <string>

#include "main_support/report_placement.h"  // TerminalSize

namespace relevel {

// What fit_terminal found and asked for.
struct TerminalFit {
    bool fits = true;         // at least 80x25, or not a terminal, or its size unknown
    TerminalSize size;        // the size after any request (zero when unknown)
    TerminalSize original;    // the size it had before
    bool requested = false;   // a resize was asked for
};

// The size of the terminal on fd; zero when fd is not one or does not know its size.
TerminalSize terminal_size_of(int fd);

// The window-size control that asks an xterm-compatible terminal for a size:
// CSI 8;rows;columns t.
std::string size_control(TerminalSize size);

// When fd is a terminal smaller than 80x25, asks it for 80 columns by 25 rows (never fewer
// than it has) with CSI 8;rows;columns t and waits up to `wait` for its size to reach
// that; the result says whether it fits then.
TerminalFit fit_terminal(int fd, std::chrono::milliseconds wait);

// Asks the terminal for the size it had before fit_terminal, when that changed it and it
// has kept the size it was given (a window the user has resized since stays as it is).
void restore_terminal_size(int fd, const TerminalFit& fit);

// Where the terminal that is too small runs: tmux and screen take no window-size control,
// and their own commands resize their windows.
enum class Multiplexer { none, tmux, screen };

// Which one the environment says the program runs in: TMUX set, or else STY set.
Multiplexer multiplexer_from(const char* tmux, const char* sty);

// The refusal of a terminal smaller than 80x25, lines ending in a line end: its size, and
// how to give it the rows and columns it lacks where it runs.
std::string too_small_text(TerminalSize size, Multiplexer where);

}  // namespace relevel
