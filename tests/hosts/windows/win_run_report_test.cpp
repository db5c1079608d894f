// The line after the run and the closing prompt on a Windows console whose window shows the
// final screen at its top-left, inside a buffer larger than the window (as a console with
// scroll-back has) or as large as it (as Wine's console in a terminal is).
#include "hosts/windows/win_run_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console_rig.h"
#include "main_support/report_text.h"
#include "hosts/windows/close_prompt.h"

namespace relevel {
namespace {

using testing_winhost::ConsoleRig;

constexpr WORD plain = 0x07;
constexpr WORD frame_colours = 0x1B;  // the screen's own colours, bright cyan on blue
const std::wstring prompt = L"Press any key to close this window.";

struct Window {
    SHORT width, height;    // the buffer
    SHORT left, top;        // the window's top-left in it
    SHORT columns, rows;    // the window
    SHORT y(int row) const { return static_cast<SHORT>(top + row - 1); }
};

class WinRunReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok()) << "no console: the test runs in a console of its own";
        FlushConsoleInputBuffer(rig.input);
    }

    // The final screen as the run leaves it: every cell of the buffer a '#' in the screen's
    // colours, each of the window's rows 1-25 a letter of its own over its first 79
    // columns, the cursor at the start of row 24, the console's own colours put back.
    void draw_final_screen(const Window& w) {
        ASSERT_TRUE(rig.resize(w.width, w.height, w.left, w.top, w.columns, w.rows));
        rig.fill(L'#', frame_colours);
        for (int row = 1; row <= 25; ++row) {
            const std::wstring letters(79, static_cast<wchar_t>(L'A' + row - 1));
            DWORD done = 0;
            WriteConsoleOutputCharacterW(rig.output, letters.data(), 79, COORD{w.left, w.y(row)},
                                         &done);
        }
        SetConsoleCursorPosition(rig.output, COORD{w.left, w.y(24)});
        SetConsoleTextAttribute(rig.output, plain);
    }

    void expect_screen_rows(const Window& w, int line_row) {
        for (int row = 1; row <= 25; ++row) {
            if (row == line_row) continue;
            EXPECT_EQ(rig.text(w.y(row), w.left, static_cast<SHORT>(w.left + 78)),
                      std::wstring(79, static_cast<wchar_t>(L'A' + row - 1)))
                << "row " << row;
        }
    }

    ConsoleRig rig;
};

// The line takes the row the shared rule gives it in the window, cleared in the console's
// own colours to the window's right edge and no further; the cursor goes to the start of
// the row below; the screen's other rows and the buffer outside the window stay.
TEST_F(WinRunReport, TheLineTakesItsRowOfTheWindowAndLeavesTheScreenWhole) {
    const std::string path = "C:\\Users\\sysop\\dos\\c\\WC30\\ALLUSERS.DAT";
    const ReportText text("relevel: " + marked_path(path, 3) + ": 48 user records modified");
    const std::wstring whole =
        L"relevel: C:\\Users\\sysop\\dos\\c\\WC30\\ALLUSERS.DAT: 48 user records modified";
    ASSERT_EQ(whole.size(), 73u) << "short enough for every row";
    struct Case {
        Window window;
        int line_row;
    };
    for (const Case& c : {Case{{100, 60, 5, 10, 80, 25}, 24}, Case{{80, 25, 0, 0, 80, 25}, 24},
                          Case{{100, 60, 5, 10, 90, 26}, 24}, Case{{130, 60, 0, 3, 120, 30}, 26}}) {
        const Window& w = c.window;
        SCOPED_TRACE(std::to_string(w.columns) + "x" + std::to_string(w.rows) + " at row " +
                     std::to_string(w.top));
        ASSERT_NO_FATAL_FAILURE(draw_final_screen(w));
        ASSERT_TRUE(write_placed_report(rig.output, text, "\xe2\x80\xa6"));
        const SHORT y = w.y(c.line_row);
        const auto right = static_cast<SHORT>(w.left + w.columns - 1);
        std::wstring expected = whole;
        expected.resize(static_cast<std::size_t>(w.columns), L' ');
        EXPECT_EQ(rig.text(y, w.left, right), expected);
        for (SHORT x : {w.left, static_cast<SHORT>(w.left + 78), right})
            EXPECT_EQ(rig.at(x, y).Attributes, plain) << "column " << x;
        if (right + 1 < w.width) {
            EXPECT_EQ(rig.at(static_cast<SHORT>(right + 1), y).Char.UnicodeChar, L'#')
                << "the buffer beyond the window stays";
        }
        expect_screen_rows(w, c.line_row);
        const CONSOLE_SCREEN_BUFFER_INFO after = rig.info();
        EXPECT_EQ(after.dwCursorPosition.X, w.left);
        EXPECT_EQ(after.dwCursorPosition.Y, y + 1);
        EXPECT_EQ(after.srWindow.Top, w.top) << "nothing scrolled";
    }
}

TEST_F(WinRunReport, AnythingButAConsoleTakesTheLineWhole) {
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(write_placed_report(nul, ReportText("relevel: 1 user record modified"), "..."));
    CloseHandle(nul);
    ASSERT_TRUE(rig.resize(80, 40, 0, 0, 80, 24));
    EXPECT_FALSE(write_placed_report(rig.output, ReportText("relevel: x"), "..."))
        << "a window of 24 rows shows no final screen";
}

// Answers the prompt once it shows on row y of the buffer: a key press typed on the console.
class KeyWhenPrompted {
public:
    KeyWhenPrompted(const ConsoleRig& rig, SHORT x, SHORT y)
        : thread_([&rig, x, y, this] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              // (A row beyond the buffer is not read: the buffer may be yet to grow to it.)
              while (rig.info().dwSize.Y <= y ||
                     rig.text(y, x, static_cast<SHORT>(x + prompt.size() - 1)) != prompt) {
                  if (std::chrono::steady_clock::now() > deadline) return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
              seen_ = true;
              window_top_ = rig.info().srWindow.Top;
              INPUT_RECORD key{};
              key.EventType = KEY_EVENT;
              key.Event.KeyEvent.bKeyDown = TRUE;
              key.Event.KeyEvent.wRepeatCount = 1;
              key.Event.KeyEvent.wVirtualKeyCode = 'X';
              key.Event.KeyEvent.uChar.UnicodeChar = L'x';
              DWORD written = 0;
              WriteConsoleInputW(rig.input, &key, 1, &written);
          }) {}
    ~KeyWhenPrompted() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool seen() const { return seen_; }
    SHORT window_top() const { return window_top_; }

private:
    std::atomic<bool> seen_{false};
    std::atomic<SHORT> window_top_{-1};
    std::thread thread_;
};

// The prompt comes on the first row below the screen and the line after the run; a window
// of 25 rows moves down a row meanwhile (the buffer given that row when it has none), and
// after the key the cells, the window, the buffer's size and the cursor are as they were.
TEST_F(WinRunReport, TheClosePromptStandsBelowTheScreenAndTheLineAndLeavesThemWhole) {
    struct Case {
        Window window;
        int cursor_row;  // where the line after the run left the cursor
        int prompt_row;
        SHORT shift;     // the rows the window moves down while the prompt waits
    };
    for (const Case& c : {Case{{100, 60, 5, 10, 80, 25}, 25, 26, 1},
                          Case{{80, 25, 0, 0, 80, 25}, 25, 26, 1},
                          Case{{80, 26, 0, 0, 80, 26}, 25, 26, 0},
                          Case{{80, 26, 0, 0, 80, 26}, 24, 26, 0},
                          Case{{130, 60, 0, 3, 120, 30}, 27, 27, 0}}) {
        const Window& w = c.window;
        SCOPED_TRACE(std::to_string(w.columns) + "x" + std::to_string(w.rows) + " in " +
                     std::to_string(w.width) + "x" + std::to_string(w.height) + ", cursor row " +
                     std::to_string(c.cursor_row));
        ASSERT_NO_FATAL_FAILURE(draw_final_screen(w));
        const COORD cursor{w.left, w.y(c.cursor_row)};
        SetConsoleCursorPosition(rig.output, cursor);
        KeyWhenPrompted key(rig, w.left, w.y(c.prompt_row));
        press_any_key_to_close(rig.input, rig.output, nullptr, /*below_screen=*/true);
        key.join();
        EXPECT_TRUE(key.seen()) << "the prompt never showed on row " << c.prompt_row;
        EXPECT_EQ(key.window_top(), w.top + c.shift);
        expect_screen_rows(w, 0);
        const CONSOLE_SCREEN_BUFFER_INFO after = rig.info();
        EXPECT_EQ(after.srWindow.Top, w.top);
        EXPECT_EQ(after.srWindow.Bottom, w.top + w.rows - 1);
        EXPECT_EQ(after.dwSize.Y, w.height);
        EXPECT_EQ(after.dwCursorPosition.X, cursor.X);
        EXPECT_EQ(after.dwCursorPosition.Y, cursor.Y);
        if (w.y(c.prompt_row) < w.height) {
            EXPECT_EQ(rig.at(w.left, w.y(c.prompt_row)).Char.UnicodeChar, L'#')
                << "the cells under the prompt are put back";
        }
    }
}

}  // namespace
}  // namespace relevel
