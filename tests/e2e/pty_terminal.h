#pragma once
// Runs a program in a pseudo-terminal and renders everything it prints with libvterm, so
// the tests can look at the screen a user would see, type keys and wait for screen states.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace relevel::fakes {
class TempDir;
}

namespace relevel::e2e {

using namespace std::chrono_literals;
using Deadline = std::chrono::milliseconds;
constexpr Deadline default_deadline = 10s;

// One rendered cell. Colours are ANSI palette indices (0-15), or -1 for the terminal's
// default colour.
struct ScreenCell {
    char32_t ch = U' ';
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The ANSI palette index of a PC text colour (0 black, 1 blue, ..., 8-15 bright).
int ansi_colour(int pc_colour);

struct RunOptions {
    std::vector<std::string> args;           // argv after the program name
    std::filesystem::path cwd;               // working directory of the program
    std::map<std::string, std::string> env;  // added to (or replacing) a clean TERM/locale/PATH set
    std::filesystem::path stdin_path;        // standard input from this file, not the terminal
    int rows = 25;
    int columns = 80;
    // Run as nobody when the tests run as root (file modes apply), from a copy of the
    // program that nobody can reach wherever the build tree lies.
    bool drop_root = false;
    bool grants_resize = false;  // takes the window-size control CSI 8;rows;columns t
    // An 8-bit terminal in ISO-8859-1: bytes 0xA0-0xFF are its characters, 0x80-0x9F C1
    // controls (counted, see c1_controls, and never shown).
    bool latin1 = false;
    std::filesystem::path stderr_path;  // standard error into this file, not the terminal
    std::filesystem::path stdout_path;  // standard output into this file, not the terminal
    // A program started through Wine: one that ends having shown nothing at all (Wine now
    // and then ends a program within milliseconds, before its main) is named on standard
    // error and started once more, with the keys typed meanwhile.
    bool retry_silent_end = false;
};

class PtyTerminal {
public:
    PtyTerminal(const std::filesystem::path& program, const RunOptions& options);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Sends bytes as if typed.
    void type(const std::string& bytes);
    // Pumps output into the screen until pred holds on a settled screen (no more output for
    // a moment, so a frame that has only partly arrived is not taken for the whole) or the
    // deadline passes; at the deadline it gives whether pred holds then.
    bool wait_until(const std::function<bool()>& pred, Deadline deadline = default_deadline);
    // Waits until row holds text (UTF-8) starting at column, or anywhere when column is 0.
    bool wait_for_text(int row, const std::string& text, int column = 0,
                       Deadline deadline = default_deadline);
    // Waits for the program to end (taking all its output); its exit status, or
    // 128 + signal when a signal ended it; nullopt when it was still running at the deadline.
    std::optional<int> wait_exit(Deadline deadline = default_deadline);

    ScreenCell cell(int row, int column) const;
    // The characters of a row, columns first..last, as UTF-8.
    std::string row_text(int row, int first = 1, int last = 80) const;
    // The whole screen as text, one line per row, for failure messages.
    std::string dump() const;
    int cursor_row() const;
    int cursor_column() const;
    // The pen in effect: ANSI indices (-1 default).
    int pen_foreground() const;
    int pen_background() const;
    // Settings of the pseudo-terminal now, and as they were given to it at start.
    termios terminal_settings() const;
    const termios& initial_settings() const { return initial_; }
    bool exited() const { return status_.has_value(); }
    // The process id of the program.
    pid_t pid() const { return child_; }
    // Sends the program a signal; a SIGKILL the test did not send is named as killed from
    // outside the test, on standard error and in dump().
    int send_signal(int signal);
    // How many bytes 0x80-0x9F a Latin-1 terminal has been sent: C1 controls to it.
    std::size_t c1_controls() const { return c1_controls_; }
    // The sizes (rows, columns) the program has asked for with the window-size control.
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
    // The state letter of process `pid` as /proc shows it (R, S, T, ...), or 0 when it is gone.
    static char process_state(pid_t pid);

private:
    // Forks the program on a new pseudo-terminal with a fresh screen.
    void start();
    // Feeds the output that arrives within timeout_ms into the screen; true when any came.
    bool pump(int timeout_ms);
    void reap(bool block);
    // Feeds output into the screen, then grants the size requests it held, if it grants them.
    void feed(const char* bytes, std::size_t len);
    static int on_csi(const char* leader, const long args[], int argcount, const char* intermed,
                      char command, void* user);

    std::unique_ptr<fakes::TempDir> program_copy_;  // for a run as nobody
    // What start() runs, prepared once.
    std::string program_;
    std::vector<std::string> arg_strings_;
    std::vector<std::string> env_strings_;
    RunOptions options_;
    bool drop_ = false;
    std::chrono::steady_clock::time_point started_;
    bool output_seen_ = false;    // anything came from the terminal
    std::string typed_;           // keys typed before any output, for a second start
    bool restarted_ = false;
    bool sent_kill_ = false;
    bool killed_from_outside_ = false;
    int master_ = -1;
    pid_t child_ = -1;
    std::optional<int> status_;
    termios initial_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool grants_resize_ = false;
    bool latin1_ = false;
    std::size_t c1_controls_ = 0;
    std::vector<std::pair<int, int>> size_requests_;
    std::size_t granted_ = 0;  // requests granted so far
};

// True when the settings of a terminal match in everything a program may change.
bool same_settings(const termios& a, const termios& b);

}  // namespace relevel::e2e
