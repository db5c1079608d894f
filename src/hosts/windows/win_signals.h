#pragma once
// Ctrl-C, Ctrl-Break and the end of the console as the program sees them: each becomes a
// pending terminating signal, numbered as the POSIX one it stands for, taken at the next
// input, wait or record (honour_signals). Which and how: docs/consoles.md.
#include <windows.h>

#include <string>

#include "platform/signals.h"

namespace relevel {

namespace console_signal {
constexpr int hang_up = 1;
constexpr int interrupt = 2;
constexpr int quit = 3;
constexpr int terminate = 15;
}  // namespace console_signal

// The signal a console control event stands for (console_signal), or 0 for another.
int console_signal_of(DWORD control);

// The event a signal of console_signal stands for, as words to follow "ended by " in the
// line after the run: "Ctrl-C", "Ctrl-Break", "closing the console window", "log-off or
// shutdown"; "signal N" for another.
std::string console_event_words(int signal);

class WinSignals final : public Signals {
public:
    // Installs the handler; the destructor removes it. One at a time.
    WinSignals();
    ~WinSignals() override;
    WinSignals(const WinSignals&) = delete;
    WinSignals& operator=(const WinSignals&) = delete;

    // The first pending signal in the order interrupt, terminate, hang-up, quit, or 0;
    // taking it clears every pending one.
    int take_pending() override;
    // An event that is set when a signal arrives, for waits that end at once on one; it
    // is reset when the signal is taken.
    HANDLE wake_event() const;
};

}  // namespace relevel
