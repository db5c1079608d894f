// The terminal driver's own promises that keep the Windows runs steady: a program started
// through Wine that ends having shown nothing is started once more, and a program killed
// by a SIGKILL the test did not send is named as such in dump().
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "bbs_support.h"
#include "pty_terminal.h"

namespace relevel::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct SilentEnd {
    const char* name;
    const char* script;  // run by sh in a fresh folder
    bool retry;
    int status;
    const char* shown;  // on row 1 at the end
};

class PtyTerminalSilentEnd : public ::testing::TestWithParam<SilentEnd> {};

TEST_P(PtyTerminalSilentEnd, IsStartedOnceMoreOnlyWhenAsked) {
    const SilentEnd& c = GetParam();
    TempDir dir;
    RunOptions o;
    o.cwd = dir.path();
    o.args = {"-c", c.script};
    o.retry_silent_end = c.retry;
    PtyTerminal t("/bin/sh", o);
    const auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value()) << t.dump();
    EXPECT_EQ(*status, c.status) << t.dump();
    EXPECT_EQ(t.row_text(1, 1, 5), c.shown) << t.dump();
}

// The first start leaves a mark and ends silently; a second start draws.
constexpr const char* second_start_draws =
    "if [ -e started ]; then echo drawn; else : >started; exit 1; fi";

INSTANTIATE_TEST_SUITE_P(
    Cases, PtyTerminalSilentEnd,
    ::testing::Values(SilentEnd{"Retried", second_start_draws, true, 0, "drawn"},
                      SilentEnd{"NotAsked", second_start_draws, false, 1, "     "},
                      SilentEnd{"SilentTwice", "exit 3", true, 3, "     "},
                      SilentEnd{"ShowedSomething", "echo shown; exit 1", true, 1, "shown"},
                      SilentEnd{"KilledIsNotRetried", "kill -KILL $$", true, 128 + SIGKILL,
                                "     "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtyTerminalKill, FromOutsideTheTestIsNamedAndTheTestsOwnIsNot) {
    const std::string named = "killed by SIGKILL from outside the test";
    {
        RunOptions o;
        o.args = {"-c", "echo up; kill -KILL $$"};
        PtyTerminal t("/bin/sh", o);
        ASSERT_EQ(t.wait_exit(), 128 + SIGKILL) << t.dump();
        EXPECT_THAT(t.dump(), HasSubstr(named));
    }
    RunOptions o;
    o.args = {"-c", "echo up; exec sleep 60"};
    PtyTerminal t("/bin/sh", o);
    ASSERT_TRUE(t.wait_for_text(1, "up")) << t.dump();
    ASSERT_EQ(t.send_signal(SIGKILL), 0);
    ASSERT_EQ(t.wait_exit(), 128 + SIGKILL) << t.dump();
    EXPECT_THAT(t.dump(), Not(HasSubstr(named)));
}

}  // namespace
}  // namespace relevel::e2e
