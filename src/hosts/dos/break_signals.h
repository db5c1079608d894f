#pragma once
// Ctrl-C and Ctrl-Break on DOS as the program's terminating signal: the INT 23h and
// INT 1Bh handlers note the break, and a Ctrl-C waiting in the BIOS keyboard buffer counts
// too, since the program reads the keyboard through the BIOS, where DOS never sees it.
// Either ends the run as SIGINT does on the hosted builds (errorlevel 130), at the next
// point that takes signals: between two records of the pass, or at a key.
#include "platform/signals.h"

namespace relevel::dos {

constexpr int interrupt_signal = 2;  // SIGINT's number: errorlevel 128 + 2

class BreakSignals final : public Signals {
public:
    int take_pending() override;
    // Notes a Ctrl-C typed at the keyboard, taken by the console.
    void note_break();

private:
    bool noted_ = false;
};

// Takes out of the BIOS keyboard buffer the empty words (0000h) at its head: what a
// Ctrl-Break leaves there, which the next program would read as a Ctrl-C.
void drop_break_words();

}  // namespace relevel::dos
