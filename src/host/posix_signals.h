#pragma once
// POSIX signals as the program sees them. SIGINT, SIGTERM, SIGHUP and SIGQUIT become a pending
// terminating signal that the program takes at its next input (honour_signals); their
// handlers are installed without SA_RESTART, so a blocking poll or sleep wakes up.
// SIGTSTP and SIGCONT are noted for the terminal console, which hands the terminal back
// before stopping and takes it again, repainting, when the program continues; after
// SIGWINCH it repaints, since a resize may have reflowed or cut the screen. SIGPIPE is
// ignored, so output to a vanished reader fails as a write (a run-time error) and the
// run still ends through its orderly end.
#include <csignal>

#include "platform/signals.h"

namespace relevel {

class PosixSignals final : public Signals {
public:
    // Installs the handlers; the destructor puts the previous ones back.
    PosixSignals();
    ~PosixSignals() override;
    PosixSignals(const PosixSignals&) = delete;
    PosixSignals& operator=(const PosixSignals&) = delete;

    // The first terminating signal that has arrived (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    // or 0; taking it clears every pending terminating signal.
    int take_pending() override;
    // True when a terminating signal has arrived and not been taken yet; leaves it pending.
    bool terminating_pending() const;
    // True once after SIGTSTP (Ctrl-Z) has arrived.
    bool take_stop_request();
    // True once after SIGCONT has arrived.
    bool take_continued();
    // True once after SIGWINCH (the terminal was resized) has arrived.
    bool take_resized();
    // True when SIGTSTP, SIGCONT or SIGWINCH is waiting to be taken; cheap enough for
    // every print.
    bool job_control_pending() const;

private:
    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
    static constexpr int handled_count = sizeof handled / sizeof handled[0];
    struct sigaction previous_[handled_count];
    struct sigaction previous_pipe_;
};

}  // namespace relevel
