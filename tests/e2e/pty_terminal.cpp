#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fakes/temp_dir.h"

namespace relevel::e2e {

int ansi_colour(int pc_colour) {
    // PC attribute order is black, blue, green, cyan, red, magenta, brown, white; ANSI has
    // red and blue (and cyan and brown) swapped.
    static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc_colour & 8) | order[pc_colour & 7];
}

namespace {

termios sane_settings() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | CLOCAL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = 28;
    t.c_cc[VERASE] = 127;
    t.c_cc[VKILL] = 21;
    t.c_cc[VEOF] = 4;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    t.c_cc[VSUSP] = 26;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

int colour_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;  // an RGB colour: the program never sends one
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void answer_terminal(const char* bytes, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    while (len > 0) {
        ssize_t n = ::write(fd, bytes, len);
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<size_t>(n);
    }
}

}  // namespace

PtyTerminal::PtyTerminal(const std::filesystem::path& program, const RunOptions& options)
    : options_(options) {
    initial_ = sane_settings();
    std::map<std::string, std::string> env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"},
                                              {"LC_ALL", "C.UTF-8"}, {"PATH", "/usr/bin:/bin"},
                                              {"HOME", "/tmp"}};
    for (const auto& [k, v] : options.env) env[k] = v;
    for (const auto& [k, v] : env) env_strings_.push_back(k + "=" + v);
    drop_ = options.drop_root && geteuid() == 0;
    program_ = program.string();
    if (drop_) {
        // The build tree may lie below a folder only its owner may enter (mktemp -d).
        namespace fs = std::filesystem;
        program_copy_ = std::make_unique<fakes::TempDir>("relevel-program");
        const fs::perms reachable = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;
        fs::permissions(program_copy_->path(), reachable);
        const fs::path copy = program_copy_->path() / program.filename();
        fs::copy_file(program, copy);
        fs::permissions(copy, reachable);
        program_ = copy.string();
    }
    arg_strings_ = {program_};
    arg_strings_.insert(arg_strings_.end(), options.args.begin(), options.args.end());
    grants_resize_ = options.grants_resize;
    latin1_ = options.latin1;
    start();
}

void PtyTerminal::start() {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options_.rows);
    ws.ws_col = static_cast<unsigned short>(options_.columns);
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> env_strings = env_strings_, arg_strings = arg_strings_;
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const bool drop = drop_;
    const std::string prog = program_;
    const std::string cwd = options_.cwd.string();
    const std::string stderr_path = options_.stderr_path.string();
    const std::string stdout_path = options_.stdout_path.string();
    const std::string input = options_.stdin_path.string();

    started_ = std::chrono::steady_clock::now();
    child_ = forkpty(&master_, nullptr, &initial_, &ws);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (child_ == 0) {
        // The program starts as from an interactive shell, whatever the test runner was
        // started with (a background job of a non-interactive shell ignores SIGINT).
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGPIPE})
            ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (!stderr_path.empty()) {
            int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0) _exit(126);
            ::close(err);
        }
        if (!stdout_path.empty()) {
            int out = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0) _exit(126);
            ::close(out);
        }
        if (!input.empty()) {
            int fd = open(input.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, 0) != 0) _exit(126);
            close(fd);
        }
        if (drop && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        execve(prog.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    vt_ = vterm_new(options_.rows, options_.columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, answer_terminal, &master_);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    static const VTermParserCallbacks fallbacks = [] {
        VTermParserCallbacks c{};
        c.csi = on_csi;
        return c;
    }();
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
}

int PtyTerminal::on_csi(const char* leader, const long args[], int argcount, const char* intermed,
                        char command, void* user) {
    if (leader != nullptr || intermed != nullptr || command != 't' || argcount != 3 ||
        CSI_ARG(args[0]) != 8)
        return 0;
    auto* t = static_cast<PtyTerminal*>(user);
    t->size_requests_.emplace_back(static_cast<int>(CSI_ARG(args[1])),
                                   static_cast<int>(CSI_ARG(args[2])));
    return 1;
}

void PtyTerminal::feed(const char* bytes, std::size_t len) {
    if (len > 0) {
        output_seen_ = true;
        typed_.clear();
    }
    if (latin1_) {
        // libvterm knows no Latin-1: it is given the characters in UTF-8.
        std::string shown;
        for (std::size_t i = 0; i < len; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                shown += static_cast<char>(b);
            } else if (b <= 0x9F) {
                ++c1_controls_;
            } else {
                shown += static_cast<char>(0xC0 | (b >> 6));
                shown += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        vterm_input_write(vt_, shown.data(), shown.size());
    } else {
        vterm_input_write(vt_, bytes, len);
    }
    for (; grants_resize_ && granted_ < size_requests_.size(); ++granted_) {
        const auto [rows, columns] = size_requests_[granted_];
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        ioctl(master_, TIOCSWINSZ, &ws);
        vterm_set_size(vt_, rows, columns);
    }
}

PtyTerminal::~PtyTerminal() {
    if (!status_ && child_ > 0) {
        // The whole process group of the terminal's session: under Wine the console host
        // the program started goes too, so nothing of a failed case lingers into the next.
        killpg(child_, SIGKILL);
        kill(child_, SIGKILL);
        int st = 0;
        waitpid(child_, &st, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

void PtyTerminal::type(const std::string& bytes) {
    if (!output_seen_) typed_ += bytes;
    answer_terminal(bytes.data(), bytes.size(), &master_);
}

int PtyTerminal::send_signal(int signal) {
    if (signal == SIGKILL) sent_kill_ = true;
    return ::kill(child_, signal);
}

bool PtyTerminal::pump(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    bool got = false;
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            feed(buf, static_cast<size_t>(n));
            got = true;
            continue;
        }
        // EAGAIN: nothing more now; EIO: the program has closed the terminal.
        if (n < 0 && errno == EIO && !status_) reap(false);
        return got;
    }
}

void PtyTerminal::reap(bool block) {
    if (status_ || child_ <= 0) return;
    int st = 0;
    pid_t r = waitpid(child_, &st, block ? 0 : WNOHANG);
    if (r != child_) return;
    if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
    if (WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL && !sent_kill_) {
        killed_from_outside_ = true;
        std::fprintf(stderr, "e2e: %s was killed by SIGKILL from outside the test\n",
                     program_.c_str());
    }
    if (!status_ || !options_.retry_silent_end || restarted_ || output_seen_ ||
        killed_from_outside_)
        return;
    // Nothing on the terminal: nothing in the files it may write instead either.
    for (const auto& path : {options_.stdout_path, options_.stderr_path}) {
        std::error_code error;
        if (!path.empty() && std::filesystem::file_size(path, error) > 0 && !error) return;
    }
    // One more start, with the keys typed so far.
    pump(0);
    if (output_seen_) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started_)
                        .count();
    const std::string named = program_ + (arg_strings_.size() > 1 ? " " + arg_strings_[1] : "");
    std::fprintf(stderr, "e2e: %s ended with status %d in %lld ms and showed nothing; run once more\n",
                 named.c_str(), *status_, static_cast<long long>(ms));
    restarted_ = true;
    status_.reset();
    close(master_);
    vterm_free(vt_);
    start();
    if (!typed_.empty()) answer_terminal(typed_.data(), typed_.size(), &master_);
}

namespace {

// How many times longer every deadline is: RELEVEL_E2E_DEADLINE_SCALE, for a program that
// runs under an emulator (Wine), whose start and screens may take that much longer on a
// loaded machine; 1 when unset.
long deadline_scale() {
    static const long scale = [] {
        const char* text = std::getenv("RELEVEL_E2E_DEADLINE_SCALE");
        const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
        return value >= 1 ? value : 1;
    }();
    return scale;
}

}  // namespace

bool PtyTerminal::wait_until(const std::function<bool()>& pred, Deadline deadline) {
    // How long the output must stay quiet before a screen that shows the state counts as
    // settled: a frame larger than the pty's buffer arrives in pieces.
    constexpr long long settle_ms = 100;
    auto end = std::chrono::steady_clock::now() + deadline * deadline_scale();
    for (;;) {
        const bool held = pred();
        auto now = std::chrono::steady_clock::now();
        if (now >= end) return held;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        if (status_) {
            // Nothing more can come; one last look at the output still buffered.
            pump(0);
            return pred();
        }
        if (held) {
            if (!pump(static_cast<int>(std::min<long long>(left, settle_ms)))) return pred();
        } else {
            pump(static_cast<int>(std::min<long long>(left, 50)));
        }
        reap(false);
    }
}

bool PtyTerminal::wait_for_text(int row, const std::string& text, int column,
                                Deadline deadline) {
    return wait_until(
        [&] {
            if (column > 0) {
                int len = 0;  // code points in text
                for (unsigned char c : text) len += (c & 0xC0) != 0x80;
                return row_text(row, column, std::min(80, column + len - 1)) == text;
            }
            return row_text(row).find(text) != std::string::npos;
        },
        deadline);
}

std::optional<int> PtyTerminal::wait_exit(Deadline deadline) {
    wait_until([&] { return status_.has_value(); }, deadline);
    if (!status_) return std::nullopt;
    for (int i = 0; i < 100; ++i) {  // the rest of the output, until the terminal is closed
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        char buf[65536];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        feed(buf, static_cast<size_t>(n));
    }
    return status_;
}

char PtyTerminal::process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t after_name = text.rfind(") ");
    return after_name == std::string::npos || after_name + 2 >= text.size() ? 0
                                                                           : text[after_name + 2];
}

ScreenCell PtyTerminal::cell(int row, int column) const {
    VTermScreenCell c{};
    VTermPos pos{row - 1, column - 1};
    vterm_screen_get_cell(screen_, pos, &c);
    ScreenCell out;
    out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.foreground = colour_index(c.fg, true);
    out.background = colour_index(c.bg, false);
    out.bold = c.attrs.bold;
    out.blink = c.attrs.blink;
    out.reverse = c.attrs.reverse;
    return out;
}

std::string PtyTerminal::row_text(int row, int first, int last) const {
    std::string out;
    for (int c = first; c <= last; ++c) append_utf8(out, cell(row, c).ch);
    return out;
}

std::string PtyTerminal::dump() const {
    std::string out;
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    for (int r = 1; r <= rows; ++r) out += row_text(r, 1, cols) + "\n";
    if (killed_from_outside_) out += "the program was killed by SIGKILL from outside the test\n";
    out += "cursor at row " + std::to_string(cursor_row()) + ", column " +
           std::to_string(cursor_column()) + "\n";
    return out;
}

int PtyTerminal::cursor_row() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row + 1;
}

int PtyTerminal::cursor_column() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col + 1;
}

int PtyTerminal::pen_foreground() const {
    VTermValue v{};
    vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_FOREGROUND, &v);
    return colour_index(v.color, true);
}

int PtyTerminal::pen_background() const {
    VTermValue v{};
    vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_BACKGROUND, &v);
    return colour_index(v.color, false);
}

termios PtyTerminal::terminal_settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

bool same_settings(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_lflag != b.c_lflag ||
        (a.c_cflag & ~static_cast<tcflag_t>(CBAUD)) != (b.c_cflag & ~static_cast<tcflag_t>(CBAUD)))
        return false;
    for (int i : {VINTR, VQUIT, VERASE, VKILL, VEOF, VMIN, VTIME, VSTART, VSTOP, VSUSP})
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

}  // namespace relevel::e2e
