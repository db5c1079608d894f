// The real program killed or signalled in the middle of the pass over a large user file.
// Each record is rewritten by one write of the whole record over itself, so after any
// interruption every record is either as it was or has the whole new level field, and a
// second run with the same answers converts the rest; a third finds nothing to do.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bbs_support.h"
#include "pty_terminal.h"
#include "wcdata/layouts.h"

namespace relevel::e2e {
namespace {

namespace al = allusers_layout;

constexpr int user_count = 30000;
const std::string old_level = "DONOR";
const std::string new_level = "PATRON";
const std::string old_prompt = "Old security level to change: ";
const std::string new_prompt = " New name for security level: ";

// A level name as the 11-byte counted field of the user records.
std::string level_field(const std::string& name) {
    Bytes b(al::level_field_length);
    fakes::put_counted(b, 0, al::level_width, name);
    return std::string(b.begin(), b.end());
}

// The whole file in one read: the user file here is 30 MB.
Bytes read_whole(const fs::path& path) {
    Bytes out(fs::file_size(path));
    int fd = ::open(path.c_str(), O_RDONLY);
    ssize_t n = fd < 0 ? -1 : ::pread(fd, out.data(), out.size(), 0);
    if (fd >= 0) ::close(fd);
    if (n != static_cast<ssize_t>(out.size())) out.clear();
    return out;
}

// The whole file in one write, as another program might rewrite it.
bool write_whole(const fs::path& path, const Bytes& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ssize_t n = fd < 0 ? -1 : ::pwrite(fd, bytes.data(), bytes.size(), 0);
    if (fd >= 0) ::close(fd);
    return n == static_cast<ssize_t>(bytes.size());
}

std::size_t record_length_of(const Bytes& file) {
    return static_cast<std::size_t>(file[al::record_length_offset]) |
           static_cast<std::size_t>(file[al::record_length_offset + 1]) << 8;
}

// The numbers of the active records that carry the old level.
std::vector<std::size_t> matching_records(const Bytes& file) {
    const std::size_t r = record_length_of(file);
    std::vector<std::size_t> out;
    for (std::size_t n = 1; (n + 1) * r <= file.size(); ++n) {
        const uint8_t* rec = &file[n * r];
        const bool active = rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0;
        const uint8_t length = rec[al::level_offset];
        if (active && rec[al::user_name_offset] != 0 && length == old_level.size() &&
            std::equal(old_level.begin(), old_level.end(), rec + al::level_offset + 1))
            out.push_back(n);
    }
    return out;
}

struct Interruption {
    const char* name;
    int signal;
    double at;  // share of the matching records rewritten when the signal is sent
};

// A fresh copy of a large sample BBS for each test, and the checks on its user file.
class PassOnACopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sample = std::make_unique<TempDir>();
        ToolResult r = run_tool(sample_bbs_binary, {"--users", std::to_string(user_count),
                                                    (sample->path() / "C" / "WC30").string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() { sample.reset(); }

    void SetUp() override {
        ASSERT_TRUE(sample);
        fs::copy(sample->path() / "C", tmp.path() / "C", fs::copy_options::recursive);
        bbs = tmp.path() / "C" / "WC30";
        for (const auto& e : fs::directory_iterator(bbs)) {
            std::string n = e.path().filename().string();
            for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (n == "ALLUSERS.DAT") user_file = e.path();
        }
        ASSERT_FALSE(user_file.empty());
        original = read_whole(user_file);
        matching = matching_records(original);
        ASSERT_GT(matching.size(), 100u);
        r = record_length_of(original);
        new_field = level_field(new_level);
    }

    // Starts a run and answers both questions; the pass then begins.
    std::unique_ptr<PtyTerminal> start_pass() {
        RunOptions options;
        options.cwd = bbs;
        options.stderr_path = tmp.path() / "stderr";  // the line after the run, whole
        auto t = std::make_unique<PtyTerminal>(relevel_binary, options);
        EXPECT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
        t->type(old_level + "\r");
        EXPECT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
        t->type(new_level + "\r");
        t->type(" ");  // cuts the one-second wait before the pass short
        return t;
    }

    // Waits, reading the file itself, until record n has its new level field.
    bool wait_rewritten(std::size_t n, std::chrono::seconds deadline) {
        int fd = ::open(user_file.c_str(), O_RDONLY);
        if (fd < 0) return false;
        const auto end = std::chrono::steady_clock::now() + deadline;
        std::string field(al::level_field_length, '\0');
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < end) {
            const auto at = static_cast<off_t>(n * r + al::level_offset);
            done = ::pread(fd, field.data(), field.size(), at) == static_cast<ssize_t>(field.size()) &&
                   field == new_field;
            if (!done) sched_yield();
        }
        ::close(fd);
        return done;
    }

    // Every record as it was or with the whole new level field, nothing else changed.
    // Gives the number of records rewritten.
    std::size_t check_consistent(const Bytes& now) {
        EXPECT_EQ(now.size(), original.size());
        if (now.size() != original.size()) return 0;
        Bytes expected = original;
        std::size_t rewritten = 0;
        for (std::size_t n : matching) {
            const std::size_t at = n * r + al::level_offset;
            if (std::equal(new_field.begin(), new_field.end(), now.begin() + static_cast<std::ptrdiff_t>(at))) {
                std::copy(new_field.begin(), new_field.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
                ++rewritten;
            }
        }
        EXPECT_TRUE(now == expected) << "bytes changed beyond whole level fields of matching records";
        return rewritten;
    }

    // A run to its summary with the same answers.
    void run_to_summary(const std::string& summary) {
        auto t = start_pass();
        ASSERT_TRUE(t->wait_for_text(18, summary, 0, std::chrono::seconds(60))) << t->dump();
        auto status = t->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
    }

    static inline std::unique_ptr<TempDir> sample;
    TempDir tmp;
    fs::path bbs, user_file;
    Bytes original;
    std::vector<std::size_t> matching;
    std::size_t r = 0;
    std::string new_field;
};

class InterruptedPass : public PassOnACopy, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptedPass, LeavesWholeRecordsAndASecondRunConvertsTheRest) {
    const Interruption& c = GetParam();
    {
        auto t = start_pass();
        const std::size_t target = matching[static_cast<std::size_t>(c.at * static_cast<double>(matching.size() - 1))];
        ASSERT_TRUE(wait_rewritten(target, std::chrono::seconds(60))) << t->dump();
        ASSERT_EQ(t->send_signal(c.signal), 0);
        auto status = t->wait_exit(std::chrono::seconds(30));
        ASSERT_TRUE(status.has_value()) << "still running after the signal:\n" << t->dump();
        if (c.signal == SIGKILL) {
            EXPECT_EQ(*status, 128 + SIGKILL);
        } else {
            // The signal takes effect between two records; a pass that ended before it
            // arrived has converted everything.
            EXPECT_TRUE(*status == 128 + c.signal || *status == 0) << *status;
            EXPECT_TRUE(same_settings(t->terminal_settings(), t->initial_settings()));
        }
        // The final screen tells how many records the file holds converted.
        if (c.signal != SIGKILL && *status != 0) {
            const std::size_t done = check_consistent(read_whole(user_file));
            const std::string count = done == 0 ? std::string("NO user records")
                                                : std::string(" ").append(std::to_string(done)) +
                                                      (done == 1 ? " user record" : " user records");
            EXPECT_NE(t->row_text(18).find(count + " modified before the run was interrupted."),
                      std::string::npos)
                << t->dump();
            EXPECT_NE(t->row_text(20).find("Run RELEVEL again with the same answers"),
                      std::string::npos)
                << t->dump();
        }
    }
    const std::size_t rewritten = check_consistent(read_whole(user_file));
    RecordProperty("rewritten_before_interruption", static_cast<int>(rewritten));
    EXPECT_GE(rewritten, 1u);

    const std::size_t left = matching.size() - rewritten;
    // The leading space: 7 must not pass for 17. Appended, not "literal" + std::string,
    // which g++ 12 at -O3 flags as an overlapping copy (a false -Wrestrict).
    if (left > 0)
        run_to_summary(std::string(" ").append(std::to_string(left)) + " user record" +
                       (left == 1 ? "" : "s") + " modified.");
    else
        run_to_summary("NO user records matched " + old_level);
    EXPECT_EQ(check_consistent(read_whole(user_file)), matching.size());

    run_to_summary("NO user records matched " + old_level);
    EXPECT_EQ(check_consistent(read_whole(user_file)), matching.size());
}

// Paused in the middle of the pass, by a stop (Ctrl-Z) or a stalled terminal (Ctrl-S),
// while another program changes every record; then resumed. The pause is taken between two
// records, so no record read before it is written back after it: the other program's
// change survives in every record, and the pass still converts them all.
struct Pause {
    const char* name;
    std::string pause;   // typed to pause the run
    char held;           // what /proc shows of the paused process: T stopped, W held up writing
    std::string resume;  // typed to resume it; SIGCONT is sent as well after a stop
};
void PrintTo(const Pause& p, std::ostream* os) { *os << p.name; }

class PausedPass : public PassOnACopy, public ::testing::WithParamInterface<Pause> {};

// The system call process pid is in, as /proc shows it ("running" when it is in none);
// empty when /proc does not show it.
std::string system_call_of(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    f >> number;
    return number;
}

// True when process pid sleeps in write() or poll(), as it does while its output is held up.
bool held_up_on_output(pid_t pid) {
    const std::string call = system_call_of(pid);
    return (call == "1" || call == "7") && PtyTerminal::process_state(pid) == 'S';  // x86-64
}

TEST_P(PausedPass, AnotherProgramsChangeDuringThePauseSurvives) {
    const Pause& c = GetParam();
    // Every active user carries the old level, so wherever the pause falls, a record held
    // across it would be written back.
    for (std::size_t n = 1; (n + 1) * r <= original.size(); ++n) {
        const uint8_t* rec = &original[n * r];
        if (rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0 && rec[al::user_name_offset] != 0)
            fakes::put_counted(original, n * r + al::level_offset, al::level_width, old_level);
    }
    ASSERT_TRUE(write_whole(user_file, original));
    matching = matching_records(original);
    auto t = start_pass();
    if (c.held == 'W' && system_call_of(t->pid()).empty())
        GTEST_SKIP() << "/proc does not show the program's system calls";
    // The pause is asked for at the first rewrite, so that a fast build's pass is still far
    // from its end when the pause takes effect, at its next frame.
    ASSERT_TRUE(wait_rewritten(matching.front(), std::chrono::seconds(60))) << t->dump();
    t->type(c.pause);
    const bool held = t->wait_until([&] {
        return c.held == 'W' ? held_up_on_output(t->pid())
                             : PtyTerminal::process_state(t->pid()) == c.held;
    });
    ASSERT_TRUE(held) << "the run did not pause";

    // The other program: the last byte of every record, outside anything the pass changes.
    Bytes during = read_whole(user_file);
    const std::size_t converted = check_consistent(during);
    ASSERT_LT(converted, matching.size()) << "the pass ended before the pause";
    Bytes changed = during;
    for (std::size_t end = 2 * r - 1; end < changed.size(); end += r) changed[end] ^= 0x5A;
    ASSERT_TRUE(write_whole(user_file, changed));
    t->type(c.resume);
    if (c.held == 'T') {
        ASSERT_EQ(t->send_signal(SIGCONT), 0);
    }

    const std::string summary = " " + std::to_string(matching.size()) + " user records modified.";
    ASSERT_TRUE(t->wait_for_text(18, summary, 0, std::chrono::seconds(60))) << t->dump();
    auto status = t->wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);

    original = changed;  // what every record must be, apart from the level fields
    EXPECT_EQ(check_consistent(read_whole(user_file)), matching.size());
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, PausedPass,
    ::testing::Values(Pause{"StoppedWithCtrlZ", "\x1a", 'T', ""},
                      Pause{"StalledWithCtrlS", "\x13", 'W', "\x11"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Moments, InterruptedPass,
    ::testing::Values(Interruption{"KillAtFirstMatch", SIGKILL, 0.0},
                      Interruption{"KillAtATenth", SIGKILL, 0.1},
                      Interruption{"KillAtAThird", SIGKILL, 0.33},
                      Interruption{"KillAtHalf", SIGKILL, 0.5},
                      Interruption{"KillAtTwoThirds", SIGKILL, 0.67},
                      Interruption{"KillNearTheEnd", SIGKILL, 0.9},
                      Interruption{"InterruptAtAThird", SIGINT, 0.33},
                      Interruption{"TerminateAtHalf", SIGTERM, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace relevel::e2e
