#pragma once
// A console window that stays open after the run. A program started from Explorer (or as
// the command of a terminal's tab) is the only process on its console, and the window
// closes the moment it ends, with the final screen and the line after the run. Then the
// run ends with "Press any key to close this window." below the final screen.
#include <windows.h>

namespace relevel {

// Whether this process is the only one on its console (GetConsoleProcessList).
bool alone_on_console();

// Writes the prompt on the console `output` and waits for a key typed on the console
// `input` after it appeared (Shift, Ctrl and the like alone are no keys), or until `wake`
// (WinSignals::wake_event, or nullptr) is set. below_screen: the final screen stands at
// the top-left of the window, so the prompt goes on the first row below it and below the
// line after the run (the cursor's row); a window with no such row (of 25 rows) is
// scrolled by a row while the prompt waits, the buffer given the row where it has none.
// Otherwise the prompt goes at the cursor. Then it puts back the cells the prompt covered,
// the window, the buffer's size and the cursor, so that the screen is as the run left it.
// Does nothing when either is not a console.
void press_any_key_to_close(HANDLE input, HANDLE output, HANDLE wake, bool below_screen);

}  // namespace relevel
