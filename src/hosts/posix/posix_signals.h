#pragma once
// POSIX signals as the program sees them: the terminating ones become a pending signal
// taken at the next input (honour_signals), the console's ones are noted for the console,
// and every other fatal one still ends the process, the terminal put back first. Which
// and how: docs/consoles.md.
#include <signal.h>
#include <termios.h>

#include <memory>

#include "hosts/posix/terminal_size.h"
#include "platform/signals.h"

namespace relevel {

class PosixSignals final : public Signals {
public:
    // Installs the handlers; the destructor puts the previous ones back. A signal that is
    // ignored when the program starts (nohup, a shell without job control) stays ignored.
    PosixSignals();
    ~PosixSignals() override;  // releases every guard
    PosixSignals(const PosixSignals&) = delete;
    PosixSignals& operator=(const PosixSignals&) = delete;

    // The first terminating signal that arrived (SIGINT, SIGTERM, SIGHUP, SIGQUIT), or 0;
    // taking it clears every pending terminating signal.
    int take_pending() override;
    // True when a terminating signal has arrived and not been taken yet; leaves it pending.
    bool terminating_pending() const;
    // True once a terminating signal has been taken: the run is ending by it.
    bool ending() const { return ending_; }
    // True once after SIGTSTP (Ctrl-Z) has arrived.
    bool take_stop_request();
    // True once after SIGCONT has arrived.
    bool take_continued();
    // True once after SIGWINCH (the terminal was resized) has arrived.
    bool take_resized();
    // True when SIGTSTP, SIGCONT or SIGWINCH is waiting to be taken; cheap enough for
    // every record.
    bool job_control_pending() const;

    // From now on a signal that ends the process first gives the terminal on fd these
    // settings. The settings are copied.
    void guard_terminal(int fd, const termios& settings);
    // Ends guard_terminal: the terminal's settings are the program's own business again.
    void release_terminal();
    // From now on a signal that ends the process first sends fd the default attributes
    // (SGR 0), when fd takes them at once.
    void guard_output(int fd);
    // Ends guard_output.
    void release_output();
    // From now on a signal that ends the process first asks the terminal on fd for the
    // size `original` (the window-size control), when it still has the size `given` that
    // it was made to grow to (a window the user has resized since stays as it is), as the
    // orderly end does (restore_terminal_size), and when fd takes the control at once.
    void guard_size(int fd, TerminalSize given, TerminalSize original);
    // Ends guard_size.
    void release_size();

private:
    bool ending_ = false;
    struct sigaction previous_[NSIG];
    bool installed_[NSIG] = {};
    std::unique_ptr<char[]> alternate_stack_;
    stack_t previous_stack_{};
    bool stack_installed_ = false;
};

}  // namespace relevel
