#include "hosts/posix/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "charset/cp437.h"
#include "platform/signals.h"
#include "vterm_screen.h"

namespace relevel {
namespace {

using namespace std::chrono_literals;
using testing_vterm::VtermScreen;

// Waits for a condition, giving up at a deadline.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        poll(nullptr, 0, 1);
    }
    return true;
}

// What a terminal in a character set shows for CP437 text: its glyphs in UTF-8; in
// Latin-1 those Latin-1 has; otherwise their ASCII stand-ins.
std::u32string glyphs(std::string_view cp437, std::string_view codeset = "UTF-8") {
    std::u32string text;
    for (char c : cp437) {
        auto b = static_cast<uint8_t>(c);
        const char32_t glyph = cp437_to_unicode(b);
        const bool own = codeset == "UTF-8" || glyph < 0x7F ||
                         (codeset == "ISO-8859-1" && glyph >= 0xA0 && glyph <= 0xFF);
        text += own ? glyph : static_cast<char32_t>(cp437_to_ascii(b));
    }
    return text;
}

// What a Latin-1 terminal makes of bytes, in UTF-8: 0xA0-0xFF are its characters; 0x80-0x9F
// would be C1 controls, and are shown as U+FFFD so that a test sees them.
std::string as_latin1_terminal(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        append_utf8(out, b >= 0x80 && b <= 0x9F ? U'\uFFFD' : char32_t{b});
    }
    return out;
}

// A pseudo-terminal: the console works on the slave side; the test types into the
// master side, and everything the console sends is collected from it.
class Pty {
public:
    explicit Pty(unsigned short rows = 25, unsigned short columns = 80) {
        winsize size{rows, columns, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        tcgetattr(slave, &original);
        reader_ = std::thread([this] { drain(); });
    }
    ~Pty() {
        stop_reading();
        close(slave);
        close(master);
    }
    bool ok() const { return master >= 0; }
    // Closes the master side, as a terminal window that is closed or a line that drops.
    void hang_up() {
        stop_reading();
        close(master);
        master = -1;
    }
    // Everything sent to the terminal, once the console's side has finished sending.
    std::string final_output() {
        stop_reading();
        pollfd p{master, POLLIN, 0};
        char buffer[4096];
        ssize_t n;
        while (poll(&p, 1, 0) > 0 && (n = read(master, buffer, sizeof buffer)) > 0)
            output_.append(buffer, static_cast<std::size_t>(n));
        return output_;
    }

    void type(std::string_view keys) const {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Waits until the console's side has `bytes` bytes of input to read.
    bool input_ready(int bytes) const {
        return wait_for([&] {
            int n = 0;
            return ioctl(slave, FIONREAD, &n) == 0 && n >= bytes;
        });
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    // Waits until the terminal, fed with everything sent so far, satisfies `condition`.
    // latin1: the terminal is an 8-bit one in ISO-8859-1.
    bool shows(const std::function<bool(const VtermScreen&)>& condition, bool latin1 = false) {
        return wait_for([&] {
            VtermScreen terminal;
            terminal.feed(latin1 ? as_latin1_terminal(output()) : output());
            return condition(terminal);
        });
    }

    int master = -1;
    int slave = -1;
    termios original{};

private:
    void stop_reading() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }
    void drain() {
        while (!stop_) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

struct ConsoleOnPty : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    PosixSignals signals;
    Pty pty;
};

TEST_F(ConsoleOnPty, ReadLineEchoesAndEditsTheTypedLine) {
    struct Case {
        const char* name;
        const char* codeset;
        std::string typed;
        int column;
        std::string line;  // CP437
        int bells;
        LineFault fault = LineFault::none;
    };
    const LineFault spoilt = LineFault::unreadable;
    const Case cases[] = {
        {"plain", "UTF-8", "LEVEL 10\r", 20, "LEVEL 10", 0},
        {"line feed ends it too", "UTF-8", "abc\n", 20, "abc", 0},
        {"backspace erases", "UTF-8", "abcd\x7f\x7f" "x\r", 20, "abx", 0},
        {"ctrl-h erases", "UTF-8", "ab\bc\r", 20, "ac", 0},
        {"backspace on an empty line", "UTF-8", "\x7f\x7f" "ab\r", 20, "ab", 0},
        {"utf-8 becomes cp437", "UTF-8", "\xc3\xa9\xe2\x96\x91!\r", 20, "\x82\xb0!", 0},
        {"a character cp437 lacks spoils the line", "UTF-8", "a\xe2\x82\xac!\r", 20, "a!", 1,
         spoilt},
        {"cursor and function keys are swallowed", "UTF-8", "a\x1b[Ab\x1bOPc\x1b[15~d\x1b[[Ae\r",
         20, "abcde", 0},
        {"a tab and other control keys stay", "UTF-8", "do\tnor\x01\r", 20, "do\tnor\x01", 0},
        {"the bell rings past the end of the field", "UTF-8", "abcdefgh\r", 75, "abcd", 4},
        {"backspace at the limit takes typing again", "UTF-8", "abcdefgh\x7fXY\r", 75, "abcX", 5},
        {"latin-1 becomes cp437", "ISO-8859-1", "d\xd6nor\xa4\r", 20, "d\x99nor", 1, spoilt},
        {"ascii takes nothing above 127", "ANSI_X3.4-1968", "a\xc3\xa9" "b\xe9" "c\r", 20, "abc",
         3, spoilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_TRUE(pty.ok());
        TerminalConsole console(signals, false, c.codeset, pty.slave, pty.slave);
        console.move_to(10, c.column);
        pty.type(c.typed);
        EXPECT_EQ(console.read_line(), c.line);
        EXPECT_EQ(console.line_fault(), c.fault);
        const ShadowScreen& screen = console.screen();
        int end = c.column + static_cast<int>(c.line.size());
        EXPECT_EQ(screen.row_text(10, c.column, end + 1), c.line + "  ");
        EXPECT_EQ(screen.row(), 10);
        EXPECT_EQ(screen.column(), end);
        const std::u32string shown = glyphs(c.line, c.codeset);
        EXPECT_TRUE(pty.shows([&](const VtermScreen& t) {
            return t.row_text(10, c.column, end - 1) == shown && t.cursor_column() == end;
        }, std::string_view(c.codeset) == "ISO-8859-1"));
        // All of it: a bell may still be on its way when the screen already shows the line.
        const std::string out = pty.final_output();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), c.bells);
    }
}

TEST_F(ConsoleOnPty, CrLfIsOneEnterAndNoKeyPress) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    pty.type("one\r\ntwo\r\n");
    EXPECT_EQ(console.read_line(), "one");
    EXPECT_EQ(console.read_line(), "two");
    EXPECT_FALSE(console.key_pressed()) << "the LF after the last CR is part of its Enter";
    pty.type("\n");
    ASSERT_TRUE(pty.input_ready(1));
    EXPECT_TRUE(console.key_pressed()) << "a later LF is a key of its own";
}

// The terminal's replies to requests sent before the console began (the window-size
// control) type nothing, however late they come and in however many parts; the keys
// typed around them stay typed.
TEST_F(ConsoleOnPty, RepliesOfTheTerminalTypeNothingAndKeysTypedAheadStay) {
    struct Case {
        const char* name;
        std::string first;
        std::string then;  // well after the console has taken the first part
    };
    const Case cases[] = {
        {"a whole reply among typed keys", "DO\x1b[8;25;80tNO", "R\r"},
        {"a reply in two parts", "DO\x1b", "[8;25;80tNOR\r"},
        {"a reply cut inside", "DO\x1b[8;2", "5;80tNOR\r"},
        {"a control string in two parts", "DO\x1b]l ti", "tle\x1b\\NOR\r"},
        {"a key typed a while after Esc", "DO\x1b", "NOR\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_TRUE(pty.ok());
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        console.expect_replies(10s);
        std::thread terminal([&] {
            pty.type(c.first);
            wait_for([&] {
                int n = 0;
                return ioctl(pty.slave, FIONREAD, &n) == 0 && n == 0;
            });
            poll(nullptr, 0, 200);  // the rest comes late: past the wait for a key's rest
            pty.type(c.then);
        });
        EXPECT_EQ(console.read_line(), "DONOR");
        terminal.join();
    }
}

// Alt-Shift-X (ESC X) and the other Alt keys that could begin a control string type
// nothing, and the keys typed after them stay typed, whether they come with it or after.
TEST_F(ConsoleOnPty, TheKeysAfterAnAltKeyThatBeginsNoReportStayTyped) {
    for (const std::string keys : {"DO\x1bXNOR\r", "DO\x1bPNOR\r", "DO\x1b]N"}) {
        SCOPED_TRACE(testing::PrintToString(keys));
        Pty pty;
        ASSERT_TRUE(pty.ok());
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        std::thread terminal([&] {
            pty.type(keys);
            if (keys.back() == '\r') return;
            poll(nullptr, 0, 200);  // the rest comes well after the wait for a key's rest
            pty.type("OR\r");
        });
        EXPECT_EQ(console.read_line(), "DONOR");
        terminal.join();
    }
}

TEST_F(ConsoleOnPty, KeyPressedTakesOneWholeKeyAtATime) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    EXPECT_FALSE(console.key_pressed());
    // Cursor up, a letter, a UTF-8 letter, F2 on the Linux console, F1, Enter, a lone Esc.
    std::string keys = "\x1b[Ax\xc3\xa9\x1b[[B\x1bOP\r\x1b";
    pty.type(keys);
    ASSERT_TRUE(pty.input_ready(static_cast<int>(keys.size())));
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(console.key_pressed()) << "key " << i;
    EXPECT_FALSE(console.key_pressed());
}

TEST_F(ConsoleOnPty, TerminalSettingsAreRawWhileRunningAndRestoredOnEveryWayOut) {
    auto settings = [&] {
        termios t{};
        tcgetattr(pty.slave, &t);
        return t;
    };
    {
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        termios raw = settings();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        console.restore();
        EXPECT_EQ(settings().c_lflag, pty.original.c_lflag);
        console.restore();  // a second time changes nothing
        EXPECT_EQ(settings().c_lflag, pty.original.c_lflag);
    }
    {
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        ASSERT_NE(settings().c_lflag, pty.original.c_lflag);
    }  // destroyed without restore()
    termios after = settings();
    EXPECT_EQ(after.c_lflag, pty.original.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], pty.original.c_cc[VMIN]);
}

TEST_F(ConsoleOnPty, ASignalWakesAWaitingReadLine) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    std::atomic<bool> done{false};
    pthread_t reader = pthread_self();
    std::thread sender([&] {
        // Until read_line has given up; each signal only sets the pending flag.
        while (!done) {
            pthread_kill(reader, SIGTERM);
            poll(nullptr, 0, 10);
        }
    });
    int ended_by = 0;
    try {
        console.read_line();
    } catch (const SignalEnd& e) {
        ended_by = e.signal;
    }
    done = true;
    sender.join();
    signals.take_pending();
    EXPECT_EQ(ended_by, SIGTERM);
}

TEST_F(ConsoleOnPty, NothingPrintedIsHeldBack) {
    struct Way {
        const char* name;
        std::function<void(TerminalConsole&)> act;
    };
    const Way ways[] = {
        {"present", [](TerminalConsole& c) { c.present(); }},
        {"read_line", [&](TerminalConsole& c) { pty.type("\r"); c.read_line(); }},
        {"bell", [](TerminalConsole& c) { c.bell(); }},
        {"restore", [](TerminalConsole& c) { c.restore(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        for (int i = 0; i < 3000; ++i) {
            console.move_to(12, 10);
            console.print("record " + std::to_string(i));
        }
        way.act(console);
        EXPECT_TRUE(pty.shows([](const VtermScreen& t) {
            return t.row_text(12, 10, 20) == U"record 2999";
        }));
    }
}

// Prints change only the shadow screen: nothing reaches the terminal, and no stop is
// taken, until a point where output may go.
TEST_F(ConsoleOnPty, PrintsAloneSendNothingUntilAFrameIsDue) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    console.present();
    const std::size_t before = console.renderer().bytes_sent();
    const auto start = std::chrono::steady_clock::now();
    do {
        console.move_to(12, 10);
        console.print("record");
    } while (std::chrono::steady_clock::now() - start < 50ms);
    EXPECT_EQ(console.renderer().bytes_sent(), before);
    console.present_due();
    EXPECT_GT(console.renderer().bytes_sent(), before);
    EXPECT_TRUE(pty.shows([](const VtermScreen& t) { return t.row_text(12, 10, 15) == U"record"; }));
}

TEST_F(ConsoleOnPty, AConsoleThatNeverDrewLeavesTheTerminalAlone) {
    {
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        console.set_colours(14, 1);
    }
    EXPECT_EQ(pty.output(), "");
}

TEST_F(ConsoleOnPty, BellSoundsAfterTheScreenIsShown) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    console.present();
    console.move_to(3, 3);
    console.print("Q");
    console.bell();
    ASSERT_TRUE(wait_for([&] { return pty.output().find('\a') != std::string::npos; }));
    std::string out = pty.output();
    EXPECT_LT(out.rfind('Q'), out.find('\a'));
}

TEST_F(ConsoleOnPty, ContinuingAfterAStopTakesTheTerminalAgainAndRepaints) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    console.move_to(5, 5);
    console.print("still here");
    console.present();
    std::size_t before = console.renderer().bytes_sent();
    // While stopped, the shell put the terminal back to its own settings.
    tcsetattr(pty.slave, TCSANOW, &pty.original);
    raise(SIGCONT);
    EXPECT_FALSE(console.key_pressed());
    termios now{};
    tcgetattr(pty.slave, &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_GE(console.renderer().bytes_sent() - before, 2000u);
}

TEST_F(ConsoleOnPty, AResizedTerminalIsRepaintedWhole) {
    TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
    console.move_to(5, 5);
    console.print("still here");
    console.present();
    std::size_t before = console.renderer().bytes_sent();
    raise(SIGWINCH);
    EXPECT_FALSE(console.key_pressed());
    EXPECT_GE(console.renderer().bytes_sent() - before, 2000u);
    before = console.renderer().bytes_sent();
    EXPECT_FALSE(console.key_pressed());
    EXPECT_EQ(console.renderer().bytes_sent(), before) << "once per resize";
}

TEST(ConsoleOnHungUpTerminal, EndsAsOnSighupAndNeverTakesTheUnfinishedLine) {
    struct Way {
        const char* name;
        std::string typed;  // before the hang-up, without Enter
        std::function<void(TerminalConsole&)> act;
    };
    const Way ways[] = {
        {"reading a line", "PAT", [](TerminalConsole& c) { c.read_line(); }},
        {"checking for a key", "", [](TerminalConsole& c) { c.key_pressed(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        PosixSignals signals;
        Pty pty;
        ASSERT_TRUE(pty.ok());
        TerminalConsole console(signals, false, "UTF-8", pty.slave, pty.slave);
        console.present();
        pty.type(way.typed);
        ASSERT_TRUE(pty.input_ready(static_cast<int>(way.typed.size())));
        pty.hang_up();
        int ended_by = 0;
        try {
            way.act(console);
        } catch (const SignalEnd& e) {
            ended_by = e.signal;
        }
        EXPECT_EQ(ended_by, SIGHUP);
    }
}

// A job killed while it is stopped (Ctrl-Z, then `kill %1`, which also continues it) may
// be in the background by then: it must end without painting over the shell's screen or
// touching the terminal that the shell has back.
TEST_F(ConsoleOnPty, KilledWhileStoppedEndsWithoutTakingTheTerminalBack) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixSignals child_signals;
        TerminalConsole console(child_signals, false, "UTF-8", pty.slave, pty.slave);
        console.move_to(5, 5);
        console.print("before the stop");
        console.present();
        try {
            for (;;) {
                console.key_pressed();
                poll(nullptr, 0, 5);
            }
        } catch (const SignalEnd& e) {
            console.restore();
            _exit(128 + e.signal);
        }
    }
    auto child_state = [&](int options, int& status) { return waitpid(child, &status, options); };
    int status = 0;
    ASSERT_TRUE(pty.shows([](const VtermScreen& t) { return t.row_text(5, 5, 19) == U"before the stop"; }));
    kill(child, SIGTSTP);
    ASSERT_TRUE(wait_for([&] { return child_state(WUNTRACED | WNOHANG, status) == child; }));
    ASSERT_TRUE(WIFSTOPPED(status));
    // Handed back: the last frame, then a line end below the screen.
    ASSERT_TRUE(wait_for([&] {
        std::string out = pty.output();
        return out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0;
    }));
    const std::size_t at_stop = pty.output().size();
    termios handed_back{};
    tcgetattr(pty.slave, &handed_back);
    EXPECT_EQ(handed_back.c_lflag, pty.original.c_lflag);
    // The shell has the terminal meanwhile.
    termios shell = pty.original;
    shell.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(pty.slave, TCSANOW, &shell);

    kill(child, SIGTERM);
    kill(child, SIGCONT);
    bool ended = wait_for([&] { return child_state(WNOHANG, status) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the killed job did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(pty.final_output().substr(at_stop), "");  // nothing painted after the stop
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, shell.c_lflag);
}

// Waits until the thread `tid` of this process sleeps in the kernel.
bool thread_sleeps(pid_t tid) {
    return wait_for([&] {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t after_name = text.rfind(')');
        return after_name != std::string::npos && text.compare(after_name, 4, ") S ") == 0;
    });
}

// Output that cannot move (a full pipe here; a terminal stopped with Ctrl-S or a frozen
// link alike): a terminating signal ends the blocked write, the run ends as for that
// signal, and what comes after (the end of the run, restore) never waits on it again.
TEST(ConsoleOnStalledOutput, ASignalEndsABlockedWriteAndNothingWaitsOnItAgain) {
    PosixSignals signals;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[1], F_SETPIPE_SZ, 4096);
    fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string fill(65536, 'x');
    while (write(out[1], fill.data(), fill.size()) > 0) {
    }
    fcntl(out[1], F_SETFL, 0);
    int in = open("/dev/null", O_RDONLY);

    const pid_t main_thread = gettid();
    pthread_t main_handle = pthread_self();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        if (!thread_sleeps(main_thread)) return;
        while (!done) {
            pthread_kill(main_handle, SIGTERM);
            poll(nullptr, 0, 20);
        }
    });
    int ended_by = 0;
    {
        TerminalConsole console(signals, false, "UTF-8", in, out[1]);
        console.print("the first frame");
        try {
            console.present();
        } catch (const SignalEnd& e) {
            ended_by = e.signal;
        }
        // The end of the run, with the sender still signalling: nothing blocks, so no
        // signal ends anything again.
        EXPECT_NO_THROW({
            console.move_to(23, 79);
            console.print_line_end();
            console.present();
            console.bell();
        });
        console.restore();
    }
    done = true;
    sender.join();
    signals.take_pending();
    EXPECT_EQ(ended_by, SIGTERM);
    close(in);
    close(out[0]);
    close(out[1]);
}

TEST(ConsoleOnPipe, ReadsLinesFromInputThatIsNotATerminal) {
    PosixSignals signals;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    int out = open("/dev/null", O_WRONLY);
    std::string script = "first\nsecond\r\n" + std::string(300, 'x') + "\nlast";
    ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(in[1]);
    {
        TerminalConsole console(signals, false, "UTF-8", in[0], out);
        EXPECT_FALSE(console.key_pressed());  // takes nothing
        console.move_to(8, 20);
        EXPECT_EQ(console.read_line(), "first");
        EXPECT_EQ(console.screen().row_text(8, 20, 24), "first");
        console.move_to(9, 1);
        EXPECT_EQ(console.read_line(), "second");
        EXPECT_EQ(console.line_fault(), LineFault::none);
        console.move_to(10, 1);
        // Longer than the longest piped line: too long, never cut into a shorter answer.
        EXPECT_EQ(console.read_line(), std::string(255, 'x'));  // the rest of the line is dropped
        EXPECT_EQ(console.line_fault(), LineFault::too_long);
        EXPECT_EQ(console.screen().cell(10, 79).ch, ' ');    // the echo stops at the field end
        console.move_to(11, 1);
        EXPECT_EQ(console.read_line(), "last");
        EXPECT_EQ(console.line_fault(), LineFault::none);
        EXPECT_EQ(console.read_line(), "");  // end of input
        EXPECT_EQ(console.read_line(), "");
        EXPECT_FALSE(console.key_pressed());
    }
    close(in[0]);
    close(out);
}

// A piped character that the locale's character set cannot take (UTF-8 Ö in the C
// locale) spoils its line, which is never the answer with the character left out.
TEST(ConsoleOnPipe, ACharacterTheLocaleCannotTakeSpoilsItsLine) {
    PosixSignals signals;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    int out = open("/dev/null", O_WRONLY);
    const std::string script = "D\xc3\x96NOR\nPATRON\n";
    ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(in[1]);
    {
        TerminalConsole console(signals, false, "ANSI_X3.4-1968", in[0], out);
        EXPECT_EQ(console.read_line(), "DNOR");
        EXPECT_EQ(console.line_fault(), LineFault::unreadable);
        EXPECT_EQ(console.read_line(), "PATRON");
        EXPECT_EQ(console.line_fault(), LineFault::none);
    }
    close(in[0]);
    close(out);
}

// Standard input that is closed, or open for writing only (relevel <&-, relevel 0>file),
// is at its end, as /dev/null is: every line reads empty at once and no key is waiting.
TEST(ConsoleOnUnusableInput, ReadsAsTheEndOfInput) {
    char name[] = "/tmp/relevel-write-only-XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    unlink(name);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const int write_only_terminal = open(ttyname(pty.slave), O_WRONLY | O_NOCTTY);
    ASSERT_GE(write_only_terminal, 0);
    const int out = open("/dev/null", O_WRONLY);
    const int closed = dup(file);  // the lowest free number: nothing else opens it meanwhile
    close(closed);
    struct Input {
        const char* name;
        int fd;
    };
    for (const Input& input : {Input{"closed", closed}, Input{"a write-only file", file},
                               Input{"a write-only terminal", write_only_terminal}}) {
        SCOPED_TRACE(input.name);
        PosixSignals signals;
        TerminalConsole console(signals, false, "UTF-8", input.fd, out);
        EXPECT_FALSE(console.key_pressed());
        EXPECT_EQ(console.read_line(), "");
        EXPECT_EQ(console.read_line(), "");
        EXPECT_FALSE(console.key_pressed());
    }
    EXPECT_EQ(fcntl(closed, F_GETFD), -1) << "still closed";
    close(out);
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, pty.original.c_lflag) << "a terminal it cannot read is left alone";
    close(write_only_terminal);
    close(file);
}

}  // namespace
}  // namespace relevel
