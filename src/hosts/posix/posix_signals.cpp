#include "hosts/posix/posix_signals.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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
std::atomic<int> guarded_output{-1};         // where the attributes are reset, or -1
std::atomic<int> guarded_size_fd{-1};        // the terminal to give its size back, or -1
// Written only while guarded_size_fd is -1: the size it was given, and the control that
// asks for the one it had.
winsize guarded_given{};
char guarded_size_control[32];
std::size_t guarded_size_control_length = 0;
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

// Writes bytes to fd when it takes them at once, never waiting; async-signal-safe.
void write_if_taken(int fd, const char* bytes, std::size_t count) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
        [[maybe_unused]] const ssize_t n = write(fd, bytes, count);
    }
}

// Puts the terminal back, its attributes, its settings and its size, then lets the signal
// end the process as it would have: the default action, taken as soon as this handler
// returns, so the status stays 128 + n. Runs on the alternate stack, so a stack overflow
// comes here too; never waits: output that takes nothing now (Ctrl-S) keeps its
// attributes and its size. Only system calls: poll, write, tcsetattr, ioctl.
extern "C" void end_with_terminal_restored(int signal) {
    const int output = guarded_output.load();
    if (output >= 0) {
        static constexpr char reset[] = "\x1b[0m";
        write_if_taken(output, reset, sizeof reset - 1);
    }
    const int fd = guarded_fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &guarded_settings);
    const int size_fd = guarded_size_fd.load();
    winsize now{};
    if (size_fd >= 0 && ioctl(size_fd, TIOCGWINSZ, &now) == 0 &&
        now.ws_row == guarded_given.ws_row && now.ws_col == guarded_given.ws_col) {
        write_if_taken(size_fd, guarded_size_control, guarded_size_control_length);
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    raise(signal);
}

bool take(unsigned bits) { return (console_events.fetch_and(~bits) & bits) != 0; }

}  // namespace

PosixSignals::PosixSignals() {
    // Room for the handler and for the frame the kernel puts there (larger on machines
    // with wide vector registers, which SIGSTKSZ accounts for).
    const std::size_t size = std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(SIGSTKSZ));
    alternate_stack_ = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = alternate_stack_.get();
    stack.ss_size = size;
    stack_installed_ = sigaltstack(&stack, &previous_stack_) == 0;

    auto install = [this](int signal, void (*handler)(int), bool fatal_signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        if (fatal_signal) {
            sigfillset(&action.sa_mask);
        } else {
            sigemptyset(&action.sa_mask);
        }
        // No SA_RESTART: blocking calls return EINTR. The ends of the process run on the
        // alternate stack, which is there when the program's own has overflowed.
        action.sa_flags = fatal_signal ? SA_ONSTACK : 0;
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
    release_output();
    release_size();
    for (int signal = 1; signal < NSIG; ++signal)
        if (installed_[signal]) sigaction(signal, &previous_[signal], nullptr);
    if (stack_installed_) sigaltstack(&previous_stack_, nullptr);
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

void PosixSignals::guard_output(int fd) { guarded_output.store(fd); }

void PosixSignals::release_output() { guarded_output.store(-1); }

void PosixSignals::guard_size(int fd, TerminalSize given, TerminalSize original) {
    guarded_size_fd.store(-1);
    const std::string control = size_control(original);
    if (control.size() > sizeof guarded_size_control) return;
    std::copy(control.begin(), control.end(), guarded_size_control);
    guarded_size_control_length = control.size();
    guarded_given.ws_row = static_cast<unsigned short>(given.rows);
    guarded_given.ws_col = static_cast<unsigned short>(given.columns);
    guarded_size_fd.store(fd);
}

void PosixSignals::release_size() { guarded_size_fd.store(-1); }

}  // namespace relevel
