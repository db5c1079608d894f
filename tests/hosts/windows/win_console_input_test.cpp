// Typed input on a Windows console: key events put into the console's input buffer with
// WriteConsoleInputW, read back through the console's line editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_rig.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "fakes/memory_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"
#include "hosted_console/emulated_pc.h"
#include "hosts/windows/win_console.h"
#include "hosts/windows/win_signals.h"

namespace relevel {
namespace {

using testing_winhost::ConsoleRig;

INPUT_RECORD key_event(wchar_t ch, WORD virtual_key, bool down = true) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    return r;
}

void type(HANDLE input, const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()),
                                   &written));
    ASSERT_EQ(written, records.size());
}

class WinConsoleInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok()) << "no console: the test runs in a console of its own";
        FlushConsoleInputBuffer(rig.input);
    }
    ConsoleRig rig;
};

TEST_F(WinConsoleInput, TypedKeysGoThroughTheLineEditor) {
    WinConsole console(rig.input, rig.output, false);
    console.move_to(10, 20);
    // Shift alone, a key release, a cursor key: no characters. Backspace erases; a tab and
    // a character outside ASCII are taken as CP437 bytes; CR LF is one Enter.
    type(rig.input, {key_event(0, VK_SHIFT), key_event(L'd', 'D'), key_event(L'd', 'D', false),
                     key_event(L'x', 'X'), key_event(L'\b', VK_BACK), key_event(0, VK_LEFT),
                     key_event(L'\u00d6', 0), key_event(L'\t', VK_TAB), key_event(L'n', 'N'),
                     key_event(L'\r', VK_RETURN), key_event(L'\n', VK_RETURN)});
    EXPECT_EQ(console.read_line(), "d\x99\tn");
    EXPECT_FALSE(console.key_pressed()) << "the LF of the CR LF is part of the Enter";
    type(rig.input, {key_event(0, VK_F1)});
    EXPECT_TRUE(console.key_pressed()) << "a function key is a key press";
    EXPECT_FALSE(console.key_pressed());
}

TEST_F(WinConsoleInput, ACtrlCWhileALineIsReadEndsItAsSigint) {
    WinSignals signals;
    WinConsole console(rig.input, rig.output, false, &signals, signals.wake_event());
    type(rig.input, {key_event(L'a', 'A')});
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    try {
        console.read_line();
        ADD_FAILURE() << "the line was read to its end";
    } catch (const SignalEnd& end) {
        EXPECT_EQ(end.signal, console_signal::interrupt);
    }
}

// A console input that fails while a line is read (a console that has gone away): the
// error trap runs once, its 15-second wait runs its time on the failed input instead of
// failing again, and the run ends through program_end.
TEST_F(WinConsoleInput, AFailingInputEndsThroughOneErrorTrapItsWaitAndProgramEnd) {
    const HANDLE input = testing_winhost::open_console(L"CONIN$");
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    WinConsole console(input, rig.output, false);
    CloseHandle(input);  // every later call on it fails
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    EmulatedPc hardware(false);
    fakes::MemoryDos dos;
    fakes::FakeSignals signals;
    RunState state(Platform{console, clock, tones, hardware, dos, signals});
    const int32_t start = clock.now;
    const int status = run_with_error_trap(state, [](RunState& s) {
        s.error_context = "ERROR reading SECLEVEL.DAT";
        s.platform.console.read_line();
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(state.error_number, runtime_err::device_io);
    EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{660, 2}, {550, 2}}))
        << "the trap ran once";
    EXPECT_GE(clock.now - start, 1500) << "the wait ran its time (hundredths)";
    EXPECT_EQ(console.screen().row(), 24) << "program_end left the cursor below row 23";
    EXPECT_EQ(console.screen().column(), 1);
}

}  // namespace
}  // namespace relevel
