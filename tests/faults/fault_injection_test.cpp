// A whole run on a BBS in a temporary directory through the host DOS services, with the
// k-th service call failing, for every k across a complete run and for each of a few DOS
// errors and critical errors. Whatever fails, the run must end through the right exit,
// leave no handle open, keep the files' lengths, and leave the user file with the first
// matching records rewritten whole and every other byte as it was.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "errors/program_end.h"
#include "fakes/faulty_dos.h"
#include "fakes/forwarding_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/temp_dir.h"
#include "fakes/scripted_hardware.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "fakes/wildcat_fixture.h"
#include "hosts/posix/posix_dos.h"
#include "main_support/run_report.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;
using fakes::Bytes;
using fakes::DosCallKind;

enum class Call { open, close, read, write, move, find_first, find_next };

// Passes every call on and notes the ones a fault plan counts, and the handles left open.
class CallRecorder final : public fakes::ForwardingDos {
public:
    explicit CallRecorder(DosServices& wrapped) : ForwardingDos(wrapped) {}

    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override {
        calls.push_back(Call::open);
        DosResult r = inner.open(name, mode, handle);
        if (!r.failed) open_handles.insert(handle);
        return r;
    }
    DosResult close(uint16_t handle) override {
        calls.push_back(Call::close);
        DosResult r = inner.close(handle);
        open_handles.erase(handle);  // the host frees the handle even when the close fails
        return r;
    }
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override {
        calls.push_back(Call::read);
        return inner.read(handle, buffer, count, moved);
    }
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override {
        calls.push_back(Call::write);
        return inner.write(handle, buffer, count, moved);
    }
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override {
        calls.push_back(Call::move);
        return inner.move_position(handle, method, offset, position);
    }
    DosResult find_first(std::string_view name, uint16_t attribute) override {
        calls.push_back(Call::find_first);
        return inner.find_first(name, attribute);
    }
    DosResult find_next() override {
        calls.push_back(Call::find_next);
        return inner.find_next();
    }

    std::vector<Call> calls;
    std::set<uint16_t> open_handles;
};

constexpr std::size_t record_length = 200;
const char* const old_level = "DONOR";
const char* const new_level = "PATRON";

fakes::BbsSpec sample_bbs() {
    fakes::BbsSpec spec;
    spec.makewild.user_dir = "USERS\\";
    spec.seclevel = {.levels = {{"NEWUSER"}, {"PATRON"}, {"SYSOP"}}};
    spec.allusers.record_length = record_length;
    spec.allusers.users = {{.name = "ANN", .level = "DONOR"},     {.name = "BOB", .level = "SYSOP"},
                           {.status = 1, .name = "CY", .level = "DONOR"},
                           {.name = "DEE", .level = "DONOR"},     {.name = "EVE", .level = "donor"},
                           {.name = "FAY", .level = "DONOR"}};
    spec.allusers.partial_tail = 50;
    return spec;
}

// Records 1, 4 and 6 carry the old level on active users.
const std::vector<std::size_t> matching_records = {1, 4, 6};

struct Outcome {
    int status = -1;
    std::string row22;
    std::vector<Call> calls;  // as they reached the host
    bool handles_left = false;
    int faults_made = 0;
    std::string report;  // the line after the run
};

class FaultInjection : public ::testing::Test {
protected:
    // A fresh copy of the sample BBS in its own directory, run with the fault.
    Outcome run(const fakes::DosFault& fault, const fs::path& dir) {
        fakes::write_bbs(dir, dir / "USERS", spec);
        PosixDos posix(DosNames(dir.string(), [](const std::string&) { return std::optional<std::string>(); }));
        CallRecorder recorder(posix);
        fakes::FaultyDos faulty(recorder, fault);
        fakes::TestConsole console;
        console.lines = {old_level, new_level};
        console.keys = 1000;  // every wait ends at its first tenth of a second
        fakes::ScriptedClock clock;
        fakes::ToneRecorder tones;
        fakes::ScriptedHardware hardware = fakes::ScriptedHardware::vga_colour();
        fakes::FakeSignals signals;
        RunState state(Platform{console, clock, tones, hardware, faulty, signals});
        Outcome out;
        out.status = run_with_error_trap(state, main_sequence);
        out.row22 = console.screen.row_text(22, 2, 78);
        out.calls = recorder.calls;
        out.handles_left = !recorder.open_handles.empty();
        out.faults_made = faulty.faults_made;
        out.report = run_report_line(state, posix);
        return out;
    }

    fakes::TempDir temp{"relevel-faults"};
    const fs::path root = temp.path();
    fakes::BbsSpec spec = sample_bbs();
};

std::string centred_text(const std::string& row) {
    auto a = row.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return row.substr(a, row.find_last_not_of(' ') - a + 1);
}

struct FaultCase {
    const char* name;
    uint16_t error;           // the DOS error of a plain failure
    bool critical;
    uint16_t critical_code;
    bool then_success;        // the call goes through after the critical error
    uint16_t ecode;           // what the ECode report shows
};

TEST_F(FaultInjection, EveryCallOfAWholeRunFailingLeavesTheUserFileSafe) {
    const Outcome clean = run({}, root / "clean");
    ASSERT_EQ(clean.status, exit_status::converted);
    const std::vector<Call> calls = clean.calls;
    ASSERT_GT(calls.size(), 20u);

    const Bytes original = fakes::allusers_bytes(spec.allusers);
    const std::string new_field = make_counted_field(new_level, allusers_layout::level_width);

    const FaultCase cases[] = {
        {"file not found", dos_err::file_not_found, false, 0, false, 256 + 2},
        {"access denied", dos_err::access_denied, false, 0, false, 256 + 5},
        {"invalid handle", dos_err::invalid_handle, false, 0, false, 256 + 6},
        {"sharing violation", dos_err::sharing_violation, false, 0, false, 256 + 32},
        {"disk full", dos_err::disk_full, false, 0, false, 256 + 39},
        {"critical read fault", 0, true, critical_err::read_fault, false, 256 + dos_err::fail_on_int24},
        {"critical write fault", 0, true, critical_err::write_fault, false, 256 + dos_err::fail_on_int24},
        // DOS reports success after the device error: the recorded code is the ECode.
        {"critical read fault, then success", 0, true, critical_err::read_fault, true, critical_err::read_fault},
        {"critical write fault, then success", 0, true, critical_err::write_fault, true, critical_err::write_fault},
    };
    int run_number = 0;
    for (const FaultCase& c : cases) {
        for (std::size_t k = 1; k <= calls.size(); ++k) {
            const Call failing = calls[k - 1];
            SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(k) + " of " +
                         std::to_string(calls.size()) + " (kind " +
                         std::to_string(static_cast<int>(failing)) + ")");
            fakes::DosFault fault =
                c.critical ? fakes::critical_call(DosCallKind::any, static_cast<int>(k), c.critical_code, c.then_success)
                           : fakes::fail_call(DosCallKind::any, static_cast<int>(k), c.error);
            const fs::path dir = root / std::to_string(++run_number);
            const Outcome out = run(fault, dir);
            ASSERT_EQ(out.faults_made, 1);

            // How far the run got: the records rewritten before the failing call.
            std::size_t written = 0;
            for (std::size_t i = 0; i + 1 < k; ++i) written += calls[i] == Call::write;
            // A write that went through before its device error was reported has
            // rewritten its record.
            std::size_t expect_rewritten = written + (c.then_success && failing == Call::write);

            if (failing == Call::find_next) {
                // A search that ends early still found its file: the run goes on.
                EXPECT_EQ(out.status, exit_status::converted);
                expect_rewritten = matching_records.size();
            } else if (failing == Call::find_first) {
                // The presence tests work without the critical-error capture; on the host
                // a critical error there fails the search like any other error, and the
                // file is taken as missing.
                EXPECT_EQ(out.status, exit_status::ended_before_pass);
            } else {
                EXPECT_EQ(out.status, exit_status::failed);
                EXPECT_EQ(centred_text(out.row22),
                          "ECode error: " + std::to_string(c.ecode) + ", Element: 0");
            }
            EXPECT_FALSE(out.handles_left) << "a handle was left open";

            // The configuration files are never written; the user file keeps its length,
            // and only whole level fields of the first matching records have changed.
            EXPECT_EQ(fakes::read_file(dir / "MAKEWILD.DAT"), fakes::makewild_bytes(spec.makewild));
            EXPECT_EQ(fakes::read_file(dir / "SECLEVEL.DAT"), fakes::seclevel_bytes(spec.seclevel));
            const Bytes after = fakes::read_file(dir / "USERS" / "ALLUSERS.DAT");
            ASSERT_EQ(after.size(), original.size());
            Bytes expected = original;
            for (std::size_t i = 0; i < expect_rewritten && i < matching_records.size(); ++i) {
                const std::size_t at = matching_records[i] * record_length + allusers_layout::level_offset;
                std::copy(new_field.begin(), new_field.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
            }
            EXPECT_EQ(after, expected);
            // The line after the run never says nothing changed when something did, and
            // names a record that a failed write may have reached.
            if (after != original) {
                EXPECT_THAT(out.report, ::testing::Not(::testing::HasSubstr("nothing changed")));
            }
            if (c.then_success && failing == Call::write) {
                EXPECT_THAT(out.report, ::testing::HasSubstr(" may be damaged"));
            }
            fs::remove_all(dir);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// A run over the host DOS services from dir, answering DONOR and PATRON.
struct HostRun {
    explicit HostRun(const fs::path& dir)
        : dos(DosNames(dir.string(), [](const std::string&) { return std::optional<std::string>(); })) {
        console.lines = {old_level, new_level};
        console.keys = 1000;
    }
    int run() { return run_with_error_trap(state, main_sequence); }

    PosixDos dos;
    fakes::TestConsole console;
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    fakes::ScriptedHardware hardware = fakes::ScriptedHardware::vga_colour();
    fakes::FakeSignals signals;
    RunState state{Platform{console, clock, tones, hardware, dos, signals}};
};

// A small tmpfs for the test, unmounted at its end.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string error_;
};

// A disk that fills while a record is rewritten: a sparse user file (as rsync -S copies
// it) whose matching record has a hole from byte 130 on, so that the bytes of its level
// field after 129 still need a block. The record is rewritten whole or not at all; the run
// ends with ECode 295, and a second run, once there is room, converts it.
TEST(FullDisk, NeverLeavesHalfARecord) {
    fakes::TempDir temp("relevel-full-disk");
    const fs::path disk = temp.path() / "disk";
    SmallDisk mount(disk);
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << ")";

    constexpr std::size_t r = 32767;
    constexpr std::size_t n = 130;  // record 130's byte 130 starts a page: 130 * 32767 + 130 = 1040 * 4096
    static_assert((n * r + 130) % 4096 == 0);
    fakes::write_file(disk, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = ".\\"}));
    fakes::write_file(disk, "SECLEVEL.DAT", fakes::seclevel_bytes(std::vector<std::string>{"PATRON"}));
    const Bytes record = fakes::user_record(
        fakes::allusers_bytes({.record_length = r, .users = {{.name = "FAR", .level = "DONOR"}}}), 1, r);
    const Bytes header = fakes::allusers_bytes({.record_length = r, .size = allusers_layout::header_length});
    const fs::path users = disk / "ALLUSERS.DAT";
    {
        int fd = ::open(users.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>((n + 1) * r)), 0);
        ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), 16);
        ASSERT_EQ(::pwrite(fd, record.data(), 130, static_cast<off_t>(n * r)), 130);
        ::close(fd);
    }
    // The rest of the disk filled up.
    {
        int fd = ::open((disk / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    auto level_field = [&] {
        char field[11] = {};
        int fd = ::open(users.c_str(), O_RDONLY);
        EXPECT_EQ(::pread(fd, field, sizeof field, static_cast<off_t>(n * r + allusers_layout::level_offset)), 11);
        ::close(fd);
        return std::string(field, sizeof field);
    };
    const std::string old_field = std::string("\x05") + "DONOR" + std::string(5, '\0');

    HostRun full(disk);
    EXPECT_EQ(full.run(), exit_status::failed);
    EXPECT_EQ(centred_text(full.console.screen.row_text(22, 2, 78)), "ECode error: 295, Element: 0");
    EXPECT_EQ(level_field(), old_field) << "the level field is half new, half old";
    EXPECT_EQ(fs::file_size(users), (n + 1) * r);
    EXPECT_THAT(run_report_line(full.state, full.dos),
                ::testing::EndsWith("ALLUSERS.DAT: disk full (ECode 295); nothing changed"));

    fs::remove(disk / "FILLER");
    HostRun roomy(disk);
    EXPECT_EQ(roomy.run(), exit_status::converted);
    EXPECT_EQ(centred_text(roomy.console.screen.row_text(18, 2, 78)), "1 user record modified.");
    EXPECT_EQ(level_field(), make_counted_field(new_level, allusers_layout::level_width));
}

}  // namespace
}  // namespace relevel
