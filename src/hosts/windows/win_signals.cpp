#include "hosts/windows/win_signals.h"

#include <atomic>

namespace relevel {

namespace {

// The signals that have arrived and not been taken, one bit per signal number, and the
// event that tells waits of them. The host's one static: the console's control handler
// runs on a thread of its own and has nowhere else to leave its news. The event lives as
// long as the process, so a handler that is still running never sets a closed handle.
std::atomic<unsigned> arrived{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

HANDLE arrival_event() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

constexpr unsigned bit(int signal) { return 1u << signal; }

BOOL WINAPI on_control(DWORD control) {
    int signal = console_signal_of(control);
    if (signal == 0) return FALSE;
    arrived.fetch_or(bit(signal));
    SetEvent(arrival_event());
    // The console is going away: returning would end the process at once. The main
    // thread ends it instead, through the run's orderly end.
    if (signal == console_signal::hang_up || signal == console_signal::terminate) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

int console_signal_of(DWORD control) {
    switch (control) {
        case CTRL_C_EVENT: return console_signal::interrupt;
        case CTRL_BREAK_EVENT: return console_signal::quit;
        case CTRL_CLOSE_EVENT: return console_signal::hang_up;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: return console_signal::terminate;
        default: return 0;
    }
}

std::string console_event_words(int signal) {
    switch (signal) {
        case console_signal::interrupt: return "Ctrl-C";
        case console_signal::quit: return "Ctrl-Break";
        case console_signal::hang_up: return "closing the console window";
        case console_signal::terminate: return "log-off or shutdown";
        default: return "signal " + std::to_string(signal);
    }
}

WinSignals::WinSignals() {
    arrival_event();
    SetConsoleCtrlHandler(on_control, TRUE);
}

WinSignals::~WinSignals() { SetConsoleCtrlHandler(on_control, FALSE); }

int WinSignals::take_pending() {
    // The event first: a signal arriving meanwhile leaves both its bit and the event set.
    ResetEvent(arrival_event());
    unsigned was = arrived.exchange(0);
    for (int signal : {console_signal::interrupt, console_signal::terminate,
                       console_signal::hang_up, console_signal::quit}) {
        if (was & bit(signal)) return signal;
    }
    return 0;
}

HANDLE WinSignals::wake_event() const { return arrival_event(); }

}  // namespace relevel
