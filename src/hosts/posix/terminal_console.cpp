#include "hosts/posix/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "hosts/posix/key_input.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace relevel {

namespace {

// How long the rest of a key (an escape sequence, a UTF-8 character) may take to come.
constexpr int rest_of_key_ms = 50;
// A signal that lands between the check and the poll is seen within this time.
constexpr int signal_check_ms = 200;

}  // namespace

TerminalConsole::TerminalConsole(PosixSignals& signals, bool monochrome,
                                 std::string_view codeset, int input_fd, int output_fd)
    : signals_(signals),
      input_fd_(input_fd),
      output_fd_(output_fd),
      charset_(codeset),
      shown_charset_(codeset),
      sink_(output_fd, &signals),
      renderer_(sink_, monochrome, shown_charset_) {
    // Input that is closed or open for writing only is no input at all: it has ended.
    const int access = fcntl(input_fd_, F_GETFL);
    if (access == -1 || (access & O_ACCMODE) == O_WRONLY) {
        input_ended_ = true;
        return;
    }
    is_terminal_ = isatty(input_fd_) == 1 && tcgetattr(input_fd_, &saved_) == 0;
    enter_raw_mode();
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::enter_raw_mode() {
    if (!is_terminal_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= ISIG;
    // CR and LF as typed: the line editor makes CR LF one Enter.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal may interrupt the change: SIGCONT, when a stop in the background ends.
    int rc;
    do {
        rc = tcsetattr(input_fd_, TCSADRAIN, &raw);
    } while (rc != 0 && errno == EINTR && !signals_.terminating_pending());
    raw_ = rc == 0;
    if (raw_) signals_.guard_terminal(input_fd_, saved_);
}

void TerminalConsole::leave_raw_mode() {
    if (!raw_) return;
    signals_.release_terminal();
    // At once, not after the output has drained: the output may be stalled for good.
    tcsetattr(input_fd_, TCSANOW, &saved_);
    raw_ = false;
}

void TerminalConsole::restore() noexcept {
    if (restored_) return;
    restored_ = true;
    try {
        // A console that never showed anything leaves the terminal's contents alone, and
        // so does one that has handed the terminal back to the shell.
        if (!handed_back_ && (framed_once_ || dirty_)) {
            frame();
            renderer_.reset_attributes();
            shows_screen_ = !sink_.abandoned();
        }
    } catch (...) {
        // The terminal cannot be written; its settings are still put back.
    }
    signals_.release_output();
    leave_raw_mode();
}

void TerminalConsole::frame() {
    if (handed_back_) return;
    // From the first frame on, a signal that ends the process resets the colours too.
    signals_.guard_output(output_fd_);
    renderer_.render(screen_);
    framed();
}

void TerminalConsole::check_job_control() {
    bool stopped = false;
    if (signals_.take_stop_request()) {
        hand_back();
        raise(SIGSTOP);  // SIGCONT resumes here, even one that the program ignores
        stopped = true;
    }
    if ((signals_.take_continued() || stopped) && !restored_) take_back();
    // A resized terminal may have reflowed or cut what it showed: paint it all again.
    if (signals_.take_resized() && !handed_back_ && !restored_ && framed_once_) {
        renderer_.invalidate();
        frame();
    }
}

void TerminalConsole::hand_back() {
    try {
        if (!handed_back_ && (framed_once_ || dirty_)) {
            frame();
            renderer_.reset_attributes();
            renderer_.send_raw("\x1b[25;1H\r\n");
        }
    } catch (const RunTimeError&) {
    }
    renderer_.invalidate();
    signals_.release_output();
    leave_raw_mode();
    handed_back_ = true;
}

void TerminalConsole::take_back() {
    // A job killed while it was stopped (and often in the background by then) is ending:
    // the terminal stays as the shell has it.
    if (signals_.terminating_pending()) return;
    // From the background this stops the program (SIGTTOU) until it is in the foreground.
    enter_raw_mode();
    if (signals_.terminating_pending()) return;
    handed_back_ = false;
    renderer_.invalidate();
    if (framed_once_) frame();
}

void TerminalConsole::present() {
    check_job_control();
    frame();
}

void TerminalConsole::present_due() {
    if (signals_.job_control_pending()) check_job_control();
    if (frame_due()) frame();
}

void TerminalConsole::bell() {
    frame();
    if (!handed_back_) renderer_.send_raw("\a");
}

TerminalConsole::ReadResult TerminalConsole::read_more(int timeout_ms) {
    pollfd p{input_fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready < 0) {
        if (errno == EINTR) return ReadResult::interrupted;
        throw RunTimeError{runtime_err::device_io};
    }
    if (ready == 0) return ReadResult::timeout;
    char buffer[4096];
    ssize_t n = -1;
    int error = EBADF;  // POLLNVAL: the descriptor is not open
    if ((p.revents & POLLNVAL) == 0) {
        n = read(input_fd_, buffer, sizeof buffer);
        error = n < 0 ? errno : 0;
    }
    if (n > 0) {
        // What was taken goes first; only the unfinished key at the end, if any, is kept.
        input_.erase(0, input_taken_);
        input_taken_ = 0;
        input_.append(buffer, static_cast<std::size_t>(n));
        return ReadResult::data;
    }
    if (error == EINTR) return ReadResult::interrupted;
    if (error == EAGAIN || error == EWOULDBLOCK) return ReadResult::timeout;
    // Input that cannot be read at all (not open for reading, a folder) has ended too.
    if (n == 0 || error == EIO || error == EBADF || error == EINVAL || error == EISDIR) {
        if (!is_terminal_) return ReadResult::end;
        // A terminal reads as ended, or cannot be read, only when it has hung up (at the
        // start one that cannot be read is taken as no input). The run ends as its SIGHUP
        // would end it, which may not have come yet (or at all); a line the operator had
        // not finished with Enter is never taken as an answer.
        honour_signals(signals_);
        throw SignalEnd{SIGHUP};
    }
    throw RunTimeError{runtime_err::device_io};
}

std::string_view TerminalConsole::pending_input() const {
    return std::string_view(input_).substr(input_taken_);
}

void TerminalConsole::expect_replies(std::chrono::milliseconds within) {
    replies_due_until_ = std::chrono::steady_clock::now() + within;
}

std::size_t TerminalConsole::rest_of_key(bool wait) {
    using std::chrono::steady_clock;
    const auto began = steady_clock::now();
    for (;;) {
        const std::string_view pending = pending_input();
        if (const std::size_t length = key_length(pending, charset_)) return length;
        // While a reply may still come in parts, an escape sequence that has begun is
        // waited for whole: its rest is never taken for typed keys.
        int timeout_ms = rest_of_key_ms;
        const auto now = steady_clock::now();
        if (wait && pending[0] == '\x1b' && now < replies_due_until_) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(replies_due_until_ - now);
            timeout_ms = std::max(rest_of_key_ms, static_cast<int>(left.count()));
        }
        const bool lone_escape = pending == "\x1b";
        if (read_more(timeout_ms) != ReadResult::data) return unfinished_key_length(pending_input());
        // A key typed a while after Esc is a key of its own, not Alt and that key: only a
        // reply goes on from an Esc that came that long before.
        const bool late = steady_clock::now() - began > std::chrono::milliseconds(rest_of_key_ms);
        if (lone_escape && late && !begins_control_sequence(pending_input()[1])) return 1;
    }
}

std::string TerminalConsole::next_key(bool wait) {
    for (;;) {
        if (!pending_input().empty()) {
            const std::size_t length = rest_of_key(wait);
            std::string key(pending_input().substr(0, length));
            input_taken_ += length;
            return key;
        }
        if (!wait) {
            if (read_more(0) != ReadResult::data) return {};
            continue;
        }
        if (dirty_) frame();
        if (read_more(signal_check_ms) != ReadResult::data) {
            honour_signals(signals_);
            check_job_control();
        }
    }
}

void TerminalConsole::read_typed_line() {
    for (;;) {
        const LineEditor::Result result = editor_.type(classify_key(next_key(true), charset_));
        dirty_ = true;
        if (result == LineEditor::Result::ended) return;
        if (result == LineEditor::Result::refused) bell();
    }
}

void TerminalConsole::read_piped_line() {
    bool rang = false;  // a pipe rings the bell once a line at most
    for (;;) {
        while (!pending_input().empty()) {
            const std::string_view rest = pending_input();
            std::size_t length = key_length(rest, charset_);
            if (length == 0) {
                if (!input_ended_) break;  // the rest of the key is still to come
                length = rest.size();
            }
            const Key key = classify_key(rest.substr(0, length), charset_);
            input_taken_ += length;
            const LineEditor::Result result = editor_.take_piped(key);
            dirty_ = true;
            if (result == LineEditor::Result::ended) return;
            if (result == LineEditor::Result::refused && !rang) {
                rang = true;
                bell();
            }
        }
        if (input_ended_) return;
        if (read_more(signal_check_ms) == ReadResult::end) input_ended_ = true;
        honour_signals(signals_);
        check_job_control();
    }
}

std::string TerminalConsole::read_line() {
    honour_signals(signals_);
    check_job_control();
    frame();
    editor_.start();
    if (is_terminal_) {
        read_typed_line();
    } else {
        read_piped_line();
    }
    frame();
    return editor_.line();
}

bool TerminalConsole::key_pressed() {
    honour_signals(signals_);
    check_job_control();
    if (changed_and_interval_passed()) frame();
    if (!is_terminal_) return false;
    for (;;) {
        const std::string key = next_key(false);
        if (key.empty()) return false;
        // The LF of a CR LF that ended the last line is no key press of its own.
        if (!editor_.completes_enter(classify_key(key, charset_))) return true;
    }
}

}  // namespace relevel
