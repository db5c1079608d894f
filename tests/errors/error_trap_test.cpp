#include "errors/error_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "errors/program_end.h"
#include "errors/run_fixture.h"
#include "platform/run_time_error.h"
#include "screen/frame.h"

namespace relevel {
namespace {

using Tones = std::vector<std::pair<int, int>>;

class ErrorTrapTest : public ::testing::Test, protected testing::RunFixture {
protected:
    // Runs a body that fails with run-time error `number`.
    int run_failing(int number) {
        failing_number = number;
        return run_with_error_trap(state, [](RunState& s) {
            (void)s;
            throw RunTimeError{failing_number};
        });
    }
    static inline int failing_number = 0;
};

TEST_F(ErrorTrapTest, TracebackPathShowsContextNumberAndNoticeThenClosesHandle) {
    open_user_file();
    const uint16_t handle = state.open_handle;
    state.error_context = "ERROR reading ALLUSERS.DAT";
    scribble(20, 23);
    std::vector<std::string> rows_at_first_tone;
    tones.on_play = [&](int) {
        if (rows_at_first_tone.empty())
            for (int r = 20; r <= 23; ++r) rows_at_first_tone.push_back(inside(r));
    };
    std::vector<std::string> at_wait;
    console.on_key_check = [&] {
        if (at_wait.empty())
            for (int r = 20; r <= 23; ++r) at_wait.push_back(inside(r));
    };
    console.keys = 1;

    EXPECT_EQ(run_failing(5), exit_status::failed);

    EXPECT_EQ(rows_at_first_tone, std::vector<std::string>(4, blank()));
    EXPECT_EQ(tones.tones, (Tones{{660, 2}, {550, 2}}));
    ASSERT_EQ(at_wait.size(), 4u);
    EXPECT_EQ(at_wait[0], centred("ERROR reading ALLUSERS.DAT"));
    EXPECT_EQ(at_wait[1], centred(" ++ TRACEBACK: 5"));
    EXPECT_EQ(at_wait[2], centred(">>PLEASE WRITE DOWN THE ERROR INFORMATION<<"));
    EXPECT_EQ(at_wait[3], centred("Program will terminate in 15 seconds - or strike any key"));
    EXPECT_EQ(console.key_checks, 1);  // the key ended the wait at once
    EXPECT_EQ(state.error_number, 5);
    EXPECT_EQ(state.error_context, "ERROR reading ALLUSERS.DAT");

    EXPECT_FALSE(dos.is_open(handle));
    EXPECT_EQ(state.open_handle, handle);
    EXPECT_EQ(console.screen.row(), 24);
    EXPECT_EQ(console.screen.column(), 1);
    EXPECT_EQ(console.screen.foreground(), 7);
    EXPECT_EQ(console.screen.background(), 0);
}

TEST_F(ErrorTrapTest, DosErrorsWithoutContextShowTheirTextAndWaitFifteenSeconds) {
    struct Case {
        int number;
        const char* text;
    };
    for (const Case& c : {Case{70, "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY"},
                          Case{71, "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER"},
                          Case{72, "FAULTY FLOPPY DISK - PLEASE USE ANOTHER"}}) {
        SCOPED_TRACE(c.number);
        testing::RunFixture f;
        f.console.set_colours(14, 1);
        f.scribble(20, 23);
        int16_t ecode_seen = -1;
        std::vector<std::string> at_wait;
        f.console.on_key_check = [&] {
            if (at_wait.empty())
                for (int r = 20; r <= 23; ++r) at_wait.push_back(f.inside(r));
            ecode_seen = f.state.error_number;
        };
        failing_number = c.number;
        int status = run_with_error_trap(f.state, [](RunState&) { throw RunTimeError{failing_number}; });
        EXPECT_EQ(status, exit_status::failed);
        ASSERT_EQ(at_wait.size(), 4u);
        EXPECT_EQ(at_wait[0], blank());
        EXPECT_EQ(at_wait[1], blank());
        EXPECT_EQ(at_wait[2], centred(c.text));
        EXPECT_EQ(at_wait[3], centred("Program will terminate in 15 seconds"));
        EXPECT_EQ(f.console.key_checks, 150);  // the whole 15 seconds, no key
        EXPECT_EQ(ecode_seen, c.number);
        // The DOS text keeps the colours in force; the notice is 7 on 0.
        const int text_column = 40 - static_cast<int>(std::string(c.text).size()) / 2;
        EXPECT_EQ(f.console.screen.cell(22, text_column).foreground, 14);
        EXPECT_EQ(f.console.screen.cell(22, text_column).background, 1);
        EXPECT_EQ(f.console.screen.cell(23, 22).foreground, 7);
        EXPECT_EQ(f.console.screen.cell(23, 22).background, 0);
        EXPECT_EQ(f.tones.tones, (Tones{{660, 2}, {550, 2}}));
    }
}

TEST_F(ErrorTrapTest, NumbersAbove72ReuseTheMessageLineAndEndAtOnce) {
    struct Case {
        const char* context;
        std::string row20;
        std::string row22;
    };
    const std::string last = "Checking the user file";
    for (const Case& c : {Case{"ERROR reading SECLEVEL.DAT", centred("ERROR reading SECLEVEL.DAT"),
                               blank()},
                          Case{"", blank(), centred(last)}}) {
        SCOPED_TRACE(c.context);
        testing::RunFixture f;
        f.state.error_context = c.context;
        f.console.move_to_row(10);
        show_message(f.state.screen, last);
        f.scribble(20, 23);
        failing_number = 75;
        int status = run_with_error_trap(f.state, [](RunState&) { throw RunTimeError{failing_number}; });
        EXPECT_EQ(status, exit_status::failed);
        EXPECT_EQ(f.inside(20), c.row20);
        EXPECT_EQ(f.inside(21), blank());
        EXPECT_EQ(f.inside(22), c.row22);
        EXPECT_EQ(f.inside(23), blank());
        EXPECT_EQ(f.console.key_checks, 0);  // no wait
        EXPECT_EQ(f.tones.tones.size(), 2u);
        EXPECT_EQ(f.console.screen.row(), 24);
    }
}

TEST_F(ErrorTrapTest, ExitStatusesOfTheWaysARunEnds) {
    struct Case {
        const char* what;
        void (*body)(RunState&);
        int status;
        const char* traceback;  // row 21, or nullptr when the trap did not run
    };
    const std::vector<Case> cases = {
        {"program end after the summary",
         [](RunState& s) {
             s.exit_status = exit_status::converted;
             program_end(s);
         },
         0, nullptr},
        {"program end before the pass", [](RunState& s) { program_end(s); }, 1, nullptr},
        {"a body that returns still ends through program end", [](RunState&) {}, 1, nullptr},
        {"device error", [](RunState&) { throw RunTimeError{runtime_err::device_io}; }, 2,
         " ++ TRACEBACK: 57"},
        {"out of memory", [](RunState&) { throw std::bad_alloc(); }, 2, " ++ TRACEBACK: 7"},
        {"other failure", [](RunState&) { throw std::runtime_error("x"); }, 2,
         " ++ TRACEBACK: 5"},
        {"interrupt", [](RunState&) { throw SignalEnd{2}; }, 130, nullptr},
        {"terminate", [](RunState&) { throw SignalEnd{15}; }, 143, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::RunFixture f;
        f.open_user_file();
        f.console.keys = 1;
        EXPECT_EQ(run_with_error_trap(f.state, c.body), c.status);
        if (c.traceback) EXPECT_EQ(f.inside(21), centred(c.traceback));
        else EXPECT_TRUE(f.tones.tones.empty());
        // Every way out goes through program end.
        EXPECT_EQ(f.dos.open_count(), 0);
        EXPECT_GE(f.dos.close_all_calls, 1);
        EXPECT_EQ(f.console.screen.row(), 24);
        EXPECT_EQ(f.console.screen.column(), 1);
    }
}

TEST_F(ErrorTrapTest, SignalDuringTheWaitEndsThroughProgramEnd) {
    open_user_file();
    console.on_key_check = [] { throw SignalEnd{1}; };
    EXPECT_EQ(run_failing(5), exit_status::signal_base + 1);
    EXPECT_EQ(console.key_checks, 1);
    EXPECT_EQ(dos.open_count(), 0);
    EXPECT_EQ(console.screen.row(), 24);
    EXPECT_EQ(console.screen.foreground(), 7);
}

// A signal that arrives while the trap is at work, at its tones or at the wait after a DOS
// text (the wait after a traceback: above), ends the run through program end with the signal's status, the trap not run again.
TEST_F(ErrorTrapTest, ASignalWhileTheTrapWorksEndsWithTheSignalStatus) {
    struct Case {
        const char* what;
        int error;      // the run-time error the trap handles
        bool at_tones;  // the signal arrives at the first tone, else at the first key check
        int signal;
    };
    for (const Case& c : {Case{"at the tones", 5, true, 15},
                          Case{"at the wait after a DOS text", 71, false, 2}}) {
        SCOPED_TRACE(c.what);
        testing::RunFixture f;
        f.open_user_file();
        const int signal = c.signal;
        if (c.at_tones) f.tones.on_play = [signal](int) { throw SignalEnd{signal}; };
        else f.console.on_key_check = [signal] { throw SignalEnd{signal}; };
        failing_number = c.error;
        const int status = run_with_error_trap(f.state, [](RunState&) {
            throw RunTimeError{failing_number};
        });
        EXPECT_EQ(status, exit_status::signal_base + c.signal);
        EXPECT_LE(f.tones.tones.size(), 2u) << "the trap ran again";
        EXPECT_EQ(f.dos.open_count(), 0);
        EXPECT_EQ(f.console.screen.row(), 24);
        EXPECT_EQ(f.console.screen.column(), 1);
    }
}

TEST_F(ErrorTrapTest, ErrorDuringTheEndingEntersTheTrapAfresh) {
    open_user_file();
    int checks = 0;
    console.on_key_check = [&] {
        if (++checks == 1) throw RunTimeError{runtime_err::device_io};
    };
    console.keys = 1;
    EXPECT_EQ(run_failing(5), exit_status::failed);
    EXPECT_EQ(tones.tones, (Tones{{660, 2}, {550, 2}, {660, 2}, {550, 2}}));
    EXPECT_EQ(state.error_number, 57);
    EXPECT_EQ(inside(21), centred(" ++ TRACEBACK: 57"));
    EXPECT_EQ(dos.open_count(), 0);
    EXPECT_EQ(console.screen.row(), 24);
}

TEST_F(ErrorTrapTest, ErrorWhileHandlingEndsAtOnceAndClosesTheHandle) {
    open_user_file();
    tones.on_play = [](int) { throw RunTimeError{runtime_err::device_io}; };
    EXPECT_EQ(run_failing(5), exit_status::failed);
    EXPECT_EQ(tones.tones.size(), 1u);
    EXPECT_EQ(console.key_checks, 0);
    EXPECT_EQ(dos.open_count(), 0);
    EXPECT_EQ(state.error_number, 5) << "the error the run ends with";
}

TEST_F(ErrorTrapTest, AConsoleThatKeepsFailingCannotLoop) {
    open_user_file();
    console.on_key_check = [] { throw RunTimeError{runtime_err::device_io}; };
    EXPECT_EQ(run_failing(5), exit_status::failed);
    EXPECT_GE(tones.tones.size(), 2u);
    EXPECT_LE(tones.tones.size(), 8u);
    EXPECT_EQ(dos.open_count(), 0);
}

TEST_F(ErrorTrapTest, ErrorDuringASignalEndingJustEndsWithTheSignalStatus) {
    open_user_file();
    int close_alls = 0;
    dos.before_call = [&](std::string_view service) {
        if (service == "close_all" && ++close_alls == 1) throw RunTimeError{runtime_err::device_io};
    };
    int status = run_with_error_trap(state, [](RunState&) { throw SignalEnd{15}; });
    EXPECT_EQ(status, exit_status::signal_base + 15);
    EXPECT_TRUE(tones.tones.empty());
}

}  // namespace
}  // namespace relevel
