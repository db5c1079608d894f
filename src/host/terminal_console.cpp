#include "host/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host_common/cp437.h"
#include "host/key_input.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace relevel {

namespace {

constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 30);
// How long the rest of a key (an escape sequence, a UTF-8 character) may take to come.
constexpr int rest_of_key_ms = 50;
// A signal that lands between the check and the poll is seen within this time.
constexpr int signal_check_ms = 200;
// Typing stops before this column, so the echo never reaches the frame.
constexpr int echo_limit_column = 79;

}  // namespace

TerminalConsole::TerminalConsole(PosixSignals& signals, bool monochrome, bool utf8,
                                 int input_fd, int output_fd)
    : signals_(signals),
      input_fd_(input_fd),
      utf8_(utf8),
      sink_(output_fd),
      renderer_(sink_, monochrome, utf8) {
    is_terminal_ = isatty(input_fd_) == 1 && tcgetattr(input_fd_, &saved_) == 0;
    enter_raw_mode();
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::enter_raw_mode() {
    if (!is_terminal_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal may interrupt the change: SIGCONT, when a stop in the background ends.
    int rc;
    do {
        rc = tcsetattr(input_fd_, TCSADRAIN, &raw);
    } while (rc != 0 && errno == EINTR && !signals_.terminating_pending());
    raw_ = rc == 0;
}

void TerminalConsole::leave_raw_mode() {
    if (raw_) tcsetattr(input_fd_, TCSADRAIN, &saved_);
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
        }
    } catch (...) {
        // The terminal cannot be written; its settings are still put back.
    }
    leave_raw_mode();
}

void TerminalConsole::frame() {
    if (handed_back_) return;
    renderer_.render(screen_);
    last_frame_ = std::chrono::steady_clock::now();
    framed_once_ = true;
    dirty_ = false;
}

void TerminalConsole::changed() {
    dirty_ = true;
    if (signals_.job_control_pending()) check_job_control();
    if (!framed_once_ || std::chrono::steady_clock::now() - last_frame_ >= frame_interval) {
        frame();
    }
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

void TerminalConsole::clear_screen() {
    screen_.clear();
    changed();
}

void TerminalConsole::move_to(int row, int column) {
    screen_.move_to(row, column);
    changed();
}

void TerminalConsole::move_to_row(int row) {
    screen_.move_to_row(row);
    changed();
}

void TerminalConsole::move_to_column(int column) {
    screen_.move_to_column(column);
    changed();
}

void TerminalConsole::print(std::string_view text) {
    screen_.put(text);
    changed();
}

void TerminalConsole::print_line_end() {
    screen_.line_end();
    changed();
}

void TerminalConsole::set_colours(int foreground, int background) {
    screen_.set_colours(foreground, background);
}

void TerminalConsole::present() {
    check_job_control();
    frame();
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
    if (p.revents & POLLNVAL) throw RunTimeError{runtime_err::device_io};
    char buffer[4096];
    ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
        input_.append(buffer, static_cast<std::size_t>(n));
        return ReadResult::data;
    }
    int error = n == 0 ? 0 : errno;
    if (error == EINTR) return ReadResult::interrupted;
    if (error == EAGAIN || error == EWOULDBLOCK) return ReadResult::timeout;
    if (n == 0 || error == EIO) {
        if (!is_terminal_) return ReadResult::end;
        // A terminal reads as ended only when it has hung up. The run ends as its SIGHUP
        // would end it, which may not have come yet (or at all); a line the operator had
        // not finished with Enter is never taken as an answer.
        honour_signals(signals_);
        throw SignalEnd{SIGHUP};
    }
    throw RunTimeError{runtime_err::device_io};
}

std::string TerminalConsole::next_key(bool wait) {
    for (;;) {
        if (!input_.empty()) {
            std::size_t length = key_length(input_, utf8_);
            if (length == 0) {
                if (read_more(rest_of_key_ms) == ReadResult::data) continue;
                length = input_.size();  // what came is the whole key
            }
            std::string key = input_.substr(0, length);
            input_.erase(0, length);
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

bool TerminalConsole::apply_key(std::string& line, std::string_view key) {
    if (key == "\r" || key == "\n") return true;
    if (key == "\x7f" || key == "\b") {
        if (!line.empty()) {
            line.pop_back();
            screen_.move_to_column(screen_.column() - 1);
            screen_.put(" ");
            screen_.move_to_column(screen_.column() - 1);
            dirty_ = true;
        }
        return false;
    }
    std::optional<uint8_t> ch;
    if (key.size() == 1) {
        auto b = static_cast<uint8_t>(key[0]);
        if (b >= 0x20 && b < 0x7F) ch = b;
    } else if (utf8_ && key[0] != '\x1b') {
        ch = utf8_to_cp437(key);
    }
    if (!ch || screen_.column() >= echo_limit_column) return false;
    line += static_cast<char>(*ch);
    screen_.put(std::string_view(line).substr(line.size() - 1));
    dirty_ = true;
    return false;
}

std::string TerminalConsole::read_piped_line() {
    std::size_t end;
    while ((end = input_.find('\n')) == std::string::npos && !input_ended_) {
        ReadResult r = read_more(signal_check_ms);
        if (r == ReadResult::end) input_ended_ = true;
        if (r != ReadResult::data) {
            honour_signals(signals_);
            check_job_control();
        }
    }
    std::string raw = input_.substr(0, end);
    input_.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line;
    std::string_view rest = raw;
    while (!rest.empty()) {
        std::size_t length = key_length(rest, utf8_);
        if (length == 0) length = rest.size();
        apply_key(line, rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return line;
}

std::string TerminalConsole::read_line() {
    honour_signals(signals_);
    check_job_control();
    frame();
    std::string line;
    if (!is_terminal_) {
        line = read_piped_line();
    } else {
        while (!apply_key(line, next_key(true))) {
        }
    }
    frame();
    return line;
}

bool TerminalConsole::key_pressed() {
    honour_signals(signals_);
    check_job_control();
    if (dirty_ && std::chrono::steady_clock::now() - last_frame_ >= frame_interval) frame();
    if (!is_terminal_) return false;
    return !next_key(false).empty();
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strcmp(codeset, "utf8") == 0);
}

}  // namespace relevel
