// Whole runs through the real host DOS layer on a temporary directory laid out as the disk
// of a DOS installation: MAKEWILD.DAT names C:\WC30\ and the files are in lower case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "driver_run.h"
#include "fakes/temp_dir.h"
#include "host/posix_dos.h"

namespace relevel::testing {
namespace {

namespace fs = std::filesystem;

struct HostCase {
    const char* name;
    const char* main_dir;       // the BBS main directory, under the temporary directory
    const char* user_dir;       // where allusers.dat lies
    const char* drive_c;        // RELEVEL_DRIVE_C, or nullptr
};

class HostDosRun : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostDosRun, ConvertsTheUserFileTheDosPathNames) {
    const HostCase& c = GetParam();
    fakes::TempDir tmp("relevel-driver");
    const fs::path main_dir = tmp.path() / c.main_dir;
    const fs::path user_dir = tmp.path() / c.user_dir;
    const fakes::AllusersSpec users{.users = {{.name = "ALICE", .level = "PREVIEW"},
                                              {.name = "BOB", .level = "REGULAR"},
                                              {.name = "CAROL", .level = "PREVIEW"}}};
    fakes::write_file(main_dir, "makewild.dat", fakes::makewild_bytes({.user_dir = "C:\\WC30\\"}));
    fakes::write_file(main_dir, "seclevel.dat",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
    fakes::write_file(user_dir, "allusers.dat", fakes::allusers_bytes(users));
    const fakes::Bytes before = fakes::read_file(user_dir / "allusers.dat");
    const fakes::Bytes makewild = fakes::read_file(main_dir / "makewild.dat");
    const fakes::Bytes seclevel = fakes::read_file(main_dir / "seclevel.dat");

    const std::string drive_c = c.drive_c ? (tmp.path() / c.drive_c).string() : "";
    EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
        if (c.drive_c && name == "RELEVEL_DRIVE_C") return drive_c;
        return std::nullopt;
    };
    PosixDos dos(DosNames(main_dir.string(), env));
    DriverRun run;
    Platform platform{run.console, run.clock, run.tones, run.hardware, dos, run.signals};
    RunState state(platform);
    run.type({"preview", "guest"});

    EXPECT_EQ(run_with_error_trap(state, main_sequence), 0);
    EXPECT_EQ(run.text_on(18), "2 user records modified.");
    const fakes::Bytes after = fakes::read_file(user_dir / "allusers.dat");
    fakes::Bytes want = before;
    const std::string field = "\x05GUEST     ";
    for (std::size_t n : {1, 3})
        std::copy(field.begin(), field.end(),
                  want.begin() + static_cast<std::ptrdiff_t>(n * 256 + allusers_layout::level_offset));
    EXPECT_EQ(after, want);
    EXPECT_EQ(fakes::read_file(main_dir / "makewild.dat"), makewild);
    EXPECT_EQ(fakes::read_file(main_dir / "seclevel.dat"), seclevel);
    // No other file appeared.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(tmp.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HostDosRun,
    ::testing::Values(
        // The drive root is found as the ancestor under which WC30\ALLUSERS.DAT exists.
        HostCase{"MountedDriveWithoutSetting", "dos/c/wc30", "dos/c/wc30", nullptr},
        // The BBS main directory lies elsewhere; the drive is mapped.
        HostCase{"MappedDrive", "elsewhere/bbs", "drives/c/Wc30", "drives/c"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pass reads the user file through the read-ahead: a few host reads for the whole
// file, not one per record, and every matching record still rewritten in place.
TEST(HostDosRunReads, AboutOneHostReadPerBlockOfTheUserFile) {
    fakes::TempDir tmp("relevel-driver");
    constexpr std::size_t users = 4096;
    constexpr std::size_t r = 1024;  // the file is 16 blocks of read-ahead
    fakes::AllusersSpec spec{.record_length = r};
    for (std::size_t i = 0; i < users; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i), .level = i % 4 ? "GUEST" : "PREVIEW"});
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
    const fakes::Bytes before = fakes::allusers_bytes(spec);
    fakes::write_file(tmp.path() / "USERS", "ALLUSERS.DAT", before);

    std::size_t host_reads = 0;
    std::size_t record_reads = 0;  // host reads of one record's length
    HostIo io = system_io();
    io.pread = [&](int fd, void* buf, size_t n, off_t off) {
        ++host_reads;
        record_reads += n == r;
        return ::pread(fd, buf, n, off);
    };
    io.monotonic_ms = [] { return uint64_t{0}; };  // a loaded machine must not age the buffer
    PosixDos dos(DosNames(tmp.path().string(), [](const std::string&) { return std::nullopt; }), io);
    DriverRun run;
    Platform platform{run.console, run.clock, run.tones, run.hardware, dos, run.signals};
    RunState state(platform);
    run.type({"preview", "guest"});

    EXPECT_EQ(run_with_error_trap(state, main_sequence), 0);
    EXPECT_EQ(run.text_on(18), std::to_string(users / 4) + " user records modified.");
    // 17 blocks (the last one short), and a few reads more: MAKEWILD.DAT, SECLEVEL.DAT,
    // the header and record 1 on their own, and the reads that find the ends of the files.
    // One read per record would be over 4096.
    EXPECT_LE(host_reads, users * r / ReadAhead::capacity + 10) << host_reads;
    EXPECT_LE(record_reads, 1u) << "records are not read one by one";
    fakes::Bytes want = before;
    const std::string field = "\x05GUEST     ";
    for (std::size_t n = 1; n <= users; n += 4)
        std::copy(field.begin(), field.end(),
                  want.begin() + static_cast<std::ptrdiff_t>(n * r + allusers_layout::level_offset));
    EXPECT_TRUE(fakes::read_file(tmp.path() / "USERS" / "ALLUSERS.DAT") == want);
}

TEST(HostDosRunMissing, UserFileNotUnderAnyAncestor) {
    fakes::TempDir tmp("relevel-driver");
    const fs::path main_dir = tmp.path() / "bbs";
    fakes::write_file(main_dir, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "C:\\WC30\\"}));
    fakes::write_file(main_dir, "SECLEVEL.DAT", fakes::seclevel_bytes(std::vector<std::string>{"GUEST"}));
    PosixDos dos(DosNames(main_dir.string(), [](const std::string&) { return std::nullopt; }));
    DriverRun run;
    Platform platform{run.console, run.clock, run.tones, run.hardware, dos, run.signals};
    RunState state(platform);

    EXPECT_EQ(run_with_error_trap(state, main_sequence), 1);
    EXPECT_EQ(run.text_on(22), "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.");
}

}  // namespace
}  // namespace relevel::testing
