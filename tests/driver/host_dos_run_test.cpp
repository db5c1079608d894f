// Whole runs through the real host DOS layer on a temporary directory laid out as the disk
// of a DOS installation: MAKEWILD.DAT names C:\WC30\ and the files are in lower case.
#include <gtest/gtest.h>

#include <filesystem>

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
