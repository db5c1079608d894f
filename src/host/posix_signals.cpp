#include "host/posix_signals.h"

#include <atomic>

namespace relevel {

namespace {

// What the handlers leave for the program, and the terminal settings they put back: the
// program's one static state, since a signal handler has nowhere else to reach. Lock-free
// atomics only, so the handlers stay async-signal-safe.
std::atomic<unsigned> console_events{0};     // one bit per signal number
std::atomic<int> first_terminating{0};       // the first terminating signal not yet taken
std::atomic<int> guarded_fd{-1};             // the terminal to put back, or -1
termios guarded_settings{};                  // written only while guarded_fd is -1
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr unsigned bit(int signal) { return 1u << signal; }

constexpr int terminating[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int console_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Signals whose default action ends the process, besides the terminating ones and
// SIGPIPE; the real-time signals are added to them.
constexpr int fatal[] = {SIGALRM, SIGUSR1, SIGUSR2, SIGSEGV, SIGBUS,   SIGFPE,
                         SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,  SIGVTALRM,
                         SIGPROF, SIGILL,  SIGIO,   SIGPWR,  SIGSTKFLT};

extern "C" void note_terminating(int signal) {
    int none = 0;
    first_terminating.compare_exchange_strong(none, signal);
}

extern "C" void note_console_event(int signal) { console_events.fetch_or(bit(signal)); }

// Puts the terminal back, then lets the signal end the process as it would have: the
// default action, taken as soon as this handler returns, so the status stays 128 + n.
extern "C" void end_with_terminal_restored(int signal) {
    const int fd = guarded_fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &guarded_settings);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    raise(signal);
}

bool take(unsigned bits) { return (console_events.fetch_and(~bits) & bits) != 0; }

}  // namespace

PosixSignals::PosixSignals() {
    auto install = [this](int signal, void (*handler)(int), bool block_all) {
        struct sigaction action {};
        action.sa_handler = handler;
        if (block_all) {
            sigfillset(&action.sa_mask);
        } else {
            sigemptyset(&action.sa_mask);
        }
        action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
        if (sigaction(signal, &action, &previous_[signal]) != 0) return;
        installed_[signal] = true;
        if (previous_[signal].sa_handler == SIG_IGN) {
            sigaction(signal, &previous_[signal], nullptr);
            installed_[signal] = false;
        }
    };
    for (int signal : terminating) install(signal, note_terminating, false);
    for (int signal : console_signals) install(signal, note_console_event, false);
    for (int signal : fatal) install(signal, end_with_terminal_restored, true);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        install(signal, end_with_terminal_restored, true);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, &previous_[SIGPIPE]) == 0) installed_[SIGPIPE] = true;
}

PosixSignals::~PosixSignals() {
    release_terminal();
    for (int signal = 1; signal < NSIG; ++signal)
        if (installed_[signal]) sigaction(signal, &previous_[signal], nullptr);
}

int PosixSignals::take_pending() {
    // A load first: the pass asks once a record, and a signal is seldom pending.
    if (first_terminating.load(std::memory_order_relaxed) == 0) return 0;
    const int signal = first_terminating.exchange(0);
    if (signal != 0) ending_ = true;
    return signal;
}

bool PosixSignals::terminating_pending() const { return first_terminating.load() != 0; }

bool PosixSignals::take_stop_request() { return take(bit(SIGTSTP)); }

bool PosixSignals::take_continued() { return take(bit(SIGCONT)); }

bool PosixSignals::take_resized() { return take(bit(SIGWINCH)); }

bool PosixSignals::job_control_pending() const {
    constexpr unsigned events = bit(SIGTSTP) | bit(SIGCONT) | bit(SIGWINCH);
    return (console_events.load(std::memory_order_relaxed) & events) != 0;
}

void PosixSignals::guard_terminal(int fd, const termios& settings) {
    guarded_fd.store(-1);
    guarded_settings = settings;
    guarded_fd.store(fd);
}

void PosixSignals::release_terminal() { guarded_fd.store(-1); }

}  // namespace relevel
