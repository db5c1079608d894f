#include "errors/program_end.h"

#include <gtest/gtest.h>

#include "doslayer/file_layer.h"
#include "errors/error_trap.h"
#include "errors/run_fixture.h"
#include "fakes/faulty_dos.h"

namespace relevel {
namespace {

class ProgramEndTest : public ::testing::Test, protected testing::RunFixture {};

TEST_F(ProgramEndTest, EndsBelowTheFrameInSevenOnZeroAndClosesTheOpenHandle) {
    open_user_file();
    const uint16_t handle = state.open_handle;
    console.set_colours(15, 4);
    state.exit_status = exit_status::converted;
    const int presents = console.presents;
    dos.log.clear();
    try {
        program_end(state);
        FAIL() << "program_end returned";
    } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.status, exit_status::converted);
    }
    EXPECT_EQ(dos.services(), (std::vector<std::string>{"close_all", "close"}));
    EXPECT_FALSE(dos.is_open(handle));
    EXPECT_EQ(state.open_handle, handle);
    EXPECT_EQ(state.close_rc, 0);
    EXPECT_EQ(console.screen.row(), 24);
    EXPECT_EQ(console.screen.column(), 1);
    EXPECT_EQ(console.screen.foreground(), 7);
    EXPECT_EQ(console.screen.background(), 0);
    EXPECT_GT(console.presents, presents);  // the last screen is shown
}

TEST_F(ProgramEndTest, AFailedCloseIsIgnored) {
    state.open_handle = 9;  // not open
    EXPECT_THROW(program_end(state), RunEnded);
    EXPECT_EQ(state.close_rc, dos_err::invalid_handle);
}

TEST_F(ProgramEndTest, ECodeReportForAFailedOpenShowsTheCodeWithoutTonesOrWait) {
    scribble(20, 23);
    state.ecode = 258;
    int status = run_with_error_trap(state, [](RunState& s) { report_ecode_error(s); });
    EXPECT_EQ(status, exit_status::failed);
    EXPECT_EQ(inside(20), std::string(77, '#'));
    EXPECT_EQ(inside(21), blank());
    EXPECT_EQ(inside(22), centred("ECode error: 258, Element: 0"));
    EXPECT_EQ(inside(23), blank());
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_EQ(console.key_checks, 0);
    EXPECT_EQ(dos.calls_of("close"), 0);  // the open handle is 0
    EXPECT_EQ(console.screen.row(), 24);
}

TEST_F(ProgramEndTest, FailedReadOfTheUserFileIsReportedAndTheHandleClosed) {
    dos.add_file("ALLUSERS.DAT", std::string(1184, 'u'));
    fakes::FaultyDos faulty(dos, fakes::fail_call(fakes::DosCallKind::read, 1,
                                                  dos_err::access_denied));
    RunState run{Platform{console, clock, tones, hardware, faulty, signals}};
    run.error_context = "ERROR reading ALLUSERS.DAT";
    int status = run_with_error_trap(run, [](RunState& s) {
        uint16_t ecode = 0;
        file_open(s.files, file_action::open_existing, std::string("ALLUSERS.DAT") + '\0', 2,
                  s.open_handle, ecode);
        if (ecode) throw std::logic_error("open failed");
        uint8_t buffer[592];
        uint16_t count = sizeof buffer;
        file_transfer(s.files, s.open_handle, file_action::read, 592, buffer, count, s.ecode);
        if (s.ecode > 0) report_ecode_error(s);
    });
    EXPECT_EQ(status, exit_status::failed);
    EXPECT_EQ(inside(22), centred("ECode error: 261, Element: 0"));
    EXPECT_EQ(dos.open_count(), 0);
    EXPECT_NE(run.open_handle, 0);
}

TEST_F(ProgramEndTest, TimedTerminationWaitsOnlyForDosErrorNumbers) {
    struct Case {
        int16_t number;
        bool waits;
    };
    for (const Case& c : {Case{0, false}, Case{69, false}, Case{70, true}, Case{72, true},
                          Case{73, false}}) {
        SCOPED_TRACE(c.number);
        testing::RunFixture f;
        f.state.error_number = c.number;
        f.console.keys = 1;
        EXPECT_THROW(timed_termination(f.state), RunEnded);
        EXPECT_EQ(f.console.key_checks, c.waits ? 1 : 0);
        EXPECT_EQ(f.inside(23) == centred("Program will terminate in 15 seconds"), c.waits);
        EXPECT_EQ(f.dos.close_all_calls, c.waits ? 2 : 1);
    }
}

}  // namespace
}  // namespace relevel
