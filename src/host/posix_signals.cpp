#include "host/posix_signals.h"

#include <atomic>

namespace relevel {

namespace {

// The signals that have arrived and not been taken, one bit per signal number. The
// program's one static: a signal handler has nowhere else to leave its news.
std::atomic<unsigned> arrived{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

constexpr unsigned bit(int signal) { return 1u << signal; }
constexpr unsigned terminating = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP) | bit(SIGQUIT);

extern "C" void note_signal(int signal) { arrived.fetch_or(bit(signal)); }

bool take(unsigned bits) { return (arrived.fetch_and(~bits) & bits) != 0; }

}  // namespace

PosixSignals::PosixSignals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
    for (int i = 0; i < handled_count; ++i) {
        sigaction(handled[i], &action, &previous_[i]);
        // A signal the caller ignores (nohup, a shell without job control) stays ignored.
        if (previous_[i].sa_handler == SIG_IGN) sigaction(handled[i], &previous_[i], nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
}

PosixSignals::~PosixSignals() {
    for (int i = 0; i < handled_count; ++i) sigaction(handled[i], &previous_[i], nullptr);
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
}

int PosixSignals::take_pending() {
    unsigned was = arrived.fetch_and(~terminating);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (was & bit(signal)) return signal;
    }
    return 0;
}

bool PosixSignals::terminating_pending() const {
    return (arrived.load() & terminating) != 0;
}

bool PosixSignals::take_stop_request() { return take(bit(SIGTSTP)); }

bool PosixSignals::take_continued() { return take(bit(SIGCONT)); }

bool PosixSignals::take_resized() { return take(bit(SIGWINCH)); }

bool PosixSignals::job_control_pending() const {
    constexpr unsigned console_events = bit(SIGTSTP) | bit(SIGCONT) | bit(SIGWINCH);
    return (arrived.load(std::memory_order_relaxed) & console_events) != 0;
}

}  // namespace relevel
