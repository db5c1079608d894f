// Whole runs through the real host DOS layer on a temporary directory laid out as the disk
// of a DOS installation: MAKEWILD.DAT names C:\WC30\ and the files are in lower case.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "driver_run.h"
#include "errors/program_end.h"
#include "fakes/temp_dir.h"
#include "hosts/posix/posix_dos.h"
#include "main_support/run_report.h"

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

// A whole run in-process over the host DOS services from a main directory, with the
// environment a test gives.
struct HostRun {
    using IoFor = std::function<HostIo(HostRun&)>;
    HostRun(const fs::path& main_dir, std::map<std::string, std::string> env_vars = {},
            const IoFor& io = [](HostRun&) { return system_io(); })
        : env(std::move(env_vars)),
          dos(DosNames(main_dir.string(),
                       [this](const std::string& name) -> std::optional<std::string> {
                           auto it = env.find(name);
                           if (it == env.end()) return std::nullopt;
                           return it->second;
                       }),
              io(*this)) {}
    int run(std::vector<std::string> typed) {
        driver.type(std::move(typed));
        return run_with_error_trap(state, main_sequence);
    }
    std::string report() const { return run_report_line(state, dos); }

    std::map<std::string, std::string> env;
    PosixDos dos;
    DriverRun driver;
    RunState state{Platform{driver.console, driver.clock, driver.tones, driver.hardware, dos,
                            driver.signals}};
};

const fakes::AllusersSpec two_previews{.users = {{.name = "ALICE", .level = "PREVIEW"},
                                                 {.name = "BOB", .level = "REGULAR"},
                                                 {.name = "CAROL", .level = "PREVIEW"}}};

fakes::Bytes converted(fakes::Bytes file) {
    const std::string field = "\x05GUEST     ";
    for (std::size_t n : {1, 3})
        std::copy(field.begin(), field.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(n * 256 + allusers_layout::level_offset));
    return file;
}

// Layouts a sysop's folders take, where MAKEWILD.DAT's directory could mean more than one
// user file or one that DOS's 8.3 names or letter cases hide: a guess with a rival is refused, changing no
// copy; a drive setting then decides.
const char* const guessed_rival = "ALLUSERS.DAT is found in more than one place -- set RELEVEL_DRIVE_C.";
const char* const set_rival = "ALLUSERS.DAT is found in more than one place -- check RELEVEL_DRIVE_C.";
const char* const not_found = "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.";
const char* const other_drive = "ALLUSERS.DAT is on drive D:, not this folder's -- set RELEVEL_DRIVE_D.";

struct LayoutCase {
    const char* name;
    const char* user_dir;             // in MAKEWILD.DAT
    const char* main_dir;             // below the temporary directory
    std::vector<std::string> copies;  // folders holding an allusers.dat
    const char* drive_c;              // RELEVEL_DRIVE_C, or nullptr
    int converted;                    // the copy converted, or -1: refused
    const char* refusal;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class WrongFileLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WrongFileLayouts, RefuseARivalOrConvertTheFileNamed) {
    const LayoutCase& c = GetParam();
    fakes::TempDir tmp("relevel-layouts");
    const fs::path main_dir = tmp.path() / c.main_dir;
    fakes::write_file(main_dir, "makewild.dat", fakes::makewild_bytes({.user_dir = c.user_dir}));
    fakes::write_file(main_dir, "seclevel.dat",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
    for (const std::string& copy : c.copies)
        fakes::write_file(tmp.path() / copy, "allusers.dat", fakes::allusers_bytes(two_previews));
    const fakes::Bytes before = fakes::allusers_bytes(two_previews);
    std::map<std::string, std::string> env;
    if (c.drive_c) env["RELEVEL_DRIVE_C"] = (tmp.path() / c.drive_c).string();
    HostRun run(main_dir, env);

    const int status = run.run({"preview", "guest"});
    for (std::size_t i = 0; i < c.copies.size(); ++i) {
        const fakes::Bytes want = static_cast<int>(i) == c.converted ? converted(before) : before;
        EXPECT_EQ(fakes::read_file(tmp.path() / c.copies[i] / "allusers.dat"), want) << c.copies[i];
    }
    if (c.converted < 0) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(run.driver.text_on(22), c.refusal);
        EXPECT_EQ(run.driver.text_on(10), "") << "no dialogue";
        // The line after the run names every file the name could mean.
        if (std::string_view(c.refusal).starts_with("ALLUSERS.DAT is found")) {
            for (const std::string& copy : c.copies)
                EXPECT_THAT(run.report(), ::testing::HasSubstr((tmp.path() / copy / "allusers.dat").string()));
        }
        if (c.refusal == std::string_view(other_drive)) {
            EXPECT_EQ(run.report(), "relevel: " + std::string(c.user_dir) +
                                        "ALLUSERS.DAT: drive D: is not the drive of " + main_dir.string() +
                                        ", and no RELEVEL_DRIVE_D names its folder; nothing changed -- "
                                        "set RELEVEL_DRIVE_D to the folder your DOS emulator mounts as D:");
        }
        // A setting made already is the one to check; the line names where it leads.
        if (c.refusal == set_rival) {
            EXPECT_THAT(run.report(), ::testing::HasSubstr("check RELEVEL_DRIVE_C, which makes " +
                                                           (tmp.path() / c.drive_c).string() +
                                                           " drive C:"));
        }
    } else {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(run.report(), "relevel: " + (tmp.path() / c.copies[c.converted] / "allusers.dat").string() +
                                    ": 2 user records modified");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WrongFileLayouts,
    ::testing::Values(
        LayoutCase{"BackupInsideTheBbsFolder", "C:\\WC30\\", "c/WC30", {"c/WC30", "c/WC30/WC30"},
                   nullptr, -1, guessed_rival},
        LayoutCase{"BackupInsideTheBbsFolderWithSetting", "C:\\WC30\\", "c/WC30",
                   {"c/WC30", "c/WC30/WC30"}, "c", 0, nullptr},
        LayoutCase{"PracticeCopy", "C:\\WC30\\", "c/WC30-TRY", {"c/WC30", "c/WC30-TRY"}, nullptr, -1,
                   guessed_rival},
        LayoutCase{"PracticeCopyOfTheDrive", "C:\\WC30\\", "c-try/WC30", {"c/WC30", "c-try/WC30"},
                   "c-try", 1, nullptr},
        LayoutCase{"DriveRootWithAStray", "C:\\", "c/WC30", {"c", "c/WC30"}, nullptr, -1, guessed_rival},
        // The stray is the name's trailing part below the current folder, and another file
        // than the setting leads to: as a practice copy of the drive run with its setting.
        LayoutCase{"DriveRootWithAStrayWithSetting", "C:\\", "c/WC30", {"c", "c/WC30"}, "c", -1,
                   set_rival},
        LayoutCase{"RelativeIsNoGuess", "DATA\\", "bbs", {"bbs/DATA", "bbs"}, nullptr, 0, nullptr},
        LayoutCase{"FolderDosCutTo83", "C:\\WILDCAT30\\", "c/WILDCAT3", {"c/WILDCAT3"}, nullptr, 0,
                   nullptr},
        // DOS looks for the name it cuts to 8.3, and its spaces dropped: a folder under the
        // long name is never the one meant.
        LayoutCase{"BothSpellingsOf83", "C:\\WILDCAT30\\", "c/WILDCAT3", {"c/WILDCAT3", "c/WILDCAT30"},
                   "c", 0, nullptr},
        LayoutCase{"FolderLongerThan8", "C:\\WILDCAT30\\", "c/WC30", {"c/WILDCAT30"}, nullptr, -1,
                   not_found},
        LayoutCase{"ExtensionLongerThan3", "C:\\WC30.DATA\\", "c/WC30", {"c/WC30.DATA"}, nullptr, -1,
                   not_found},
        LayoutCase{"FolderWithAnInnerSpace", "C:\\WC 30\\", "c/BBS", {"c/WC 30"}, "c", -1, not_found},
        LayoutCase{"InnerSpaceDropped", "C:\\WC 30\\", "c/BBS", {"c/WC30", "c/WC 30"}, "c", 0, nullptr},
        // No folder is guessed for another drive than the current folder's: the leftover at
        // the same path on C: is not taken for D:'s file.
        LayoutCase{"AnotherDriveWithALeftoverOnC", "D:\\WC30\\", "c/WC30", {"c/WC30"}, nullptr, -1,
                   other_drive},
        LayoutCase{"AnotherDriveUsersFolder", "D:\\USERS\\", "c/WC30", {"c/USERS", "c/WC30/USERS"},
                   nullptr, -1, other_drive},
        LayoutCase{"AnotherDriveWithCSet", "D:\\WC30\\", "c/WC30", {"c/WC30"}, "c", -1, other_drive},
        LayoutCase{"FolderInTwoLetterCases", "C:\\WC30\\", "c/WC30", {"c/WC30", "c/wc30"}, "c", -1,
                   "ALLUSERS.DAT is found in more than one place -- nothing done."}),
    [](const auto& info) { return std::string(info.param.name); });

// A BBS folder reached through a symbolic link (c/WC30 -> ../srv/bbs/wc30): DOS, with
// the drive mounted as the shell names it, opens c/USERS; going up the physical path
// finds srv/bbs/USERS. Both are walked: two files are rivals, one is the file.
class HostDosRunThroughALink : public ::testing::Test {
protected:
    HostDosRunThroughALink() {
        fakes::write_file(physical, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "C:\\USERS\\"}));
        fakes::write_file(physical, "SECLEVEL.DAT",
                          fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
        fakes::write_file(tmp.path() / "c" / "USERS", "ALLUSERS.DAT", fakes::allusers_bytes(two_previews));
        fs::create_directory_symlink("../srv/bbs/wc30", logical);
    }
    fakes::TempDir tmp{"relevel-link"};
    const fs::path physical = tmp.path() / "srv" / "bbs" / "wc30";
    const fs::path logical = tmp.path() / "c" / "WC30";
    const fs::path live = tmp.path() / "c" / "USERS" / "ALLUSERS.DAT";
    const fs::path old = tmp.path() / "srv" / "bbs" / "USERS" / "ALLUSERS.DAT";
};

TEST_F(HostDosRunThroughALink, AnOldCopyBesideTheTargetIsARival) {
    fakes::write_file(old.parent_path(), "ALLUSERS.DAT", fakes::allusers_bytes(two_previews));
    HostRun run(physical, {{"PWD", logical.string()}});
    EXPECT_EQ(run.run({"preview", "guest"}), 1);
    EXPECT_EQ(run.driver.text_on(22), guessed_rival);
    EXPECT_EQ(fakes::read_file(live), fakes::allusers_bytes(two_previews));
    EXPECT_EQ(fakes::read_file(old), fakes::allusers_bytes(two_previews));
    EXPECT_THAT(run.report(), ::testing::HasSubstr(live.string()));
    EXPECT_THAT(run.report(), ::testing::HasSubstr(old.string()));
}

TEST_F(HostDosRunThroughALink, TheFileBesideTheLinkIsConverted) {
    HostRun run(physical, {{"PWD", logical.string()}});
    EXPECT_EQ(run.run({"preview", "guest"}), 0);
    EXPECT_EQ(fakes::read_file(live), converted(fakes::allusers_bytes(two_previews)));
}

// PWD that names another folder is not the current folder's spelling: only the physical
// path is walked.
TEST_F(HostDosRunThroughALink, APwdOfAnotherFolderIsNotTaken) {
    fakes::write_file(old.parent_path(), "ALLUSERS.DAT", fakes::allusers_bytes(two_previews));
    HostRun run(physical, {{"PWD", tmp.path().string()}});
    EXPECT_EQ(run.run({"preview", "guest"}), 0);
    EXPECT_EQ(fakes::read_file(old), converted(fakes::allusers_bytes(two_previews)));
    EXPECT_EQ(fakes::read_file(live), fakes::allusers_bytes(two_previews));
}

// A sparse user file: the header, then the given matching records, the rest holes (all
// zero: active records without a name). Skips when the file system keeps no holes.
void write_sparse_users(const fs::path& file, std::size_t size, const std::vector<std::size_t>& matching) {
    constexpr std::size_t r = 32767;
    fakes::Bytes header = fakes::allusers_bytes({.record_length = r, .size = allusers_layout::header_length});
    fakes::Bytes record = fakes::user_record(
        fakes::allusers_bytes({.record_length = r, .users = {{.name = "FAR", .level = "PREVIEW"}}}), 1, r);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    for (std::size_t n : matching)
        ASSERT_EQ(::pwrite(fd, record.data(), r, static_cast<off_t>(n * r)), static_cast<ssize_t>(r));
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    if (static_cast<std::size_t>(st.st_blocks) * 512 > (matching.size() + 2) * 65536)
        GTEST_SKIP() << "this file system keeps no sparse files";
}

// DOS positions are 32 bits, unsigned: records up to 4 GiB are all examined, and a file
// whose records reach beyond is refused before any record is read.
TEST(HostDosRunLargeFiles, RecordsBeyond2GiBAreConverted) {
    fakes::TempDir tmp("relevel-large");
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "DATA\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT", fakes::seclevel_bytes(std::vector<std::string>{"GUEST"}));
    fs::create_directories(tmp.path() / "DATA");
    const std::size_t beyond = (std::size_t{1} << 31) / 32767 + 2;  // starts past 2 GiB
    write_sparse_users(tmp.path() / "DATA" / "ALLUSERS.DAT", (beyond + 1) * 32767, {3, beyond});
    if (::testing::Test::IsSkipped()) return;
    HostRun run(tmp.path());
    EXPECT_EQ(run.run({"PREVIEW", "GUEST"}), 0);
    EXPECT_EQ(run.driver.text_on(18), "2 user records modified.");
    EXPECT_EQ(run.state.record_number, static_cast<int32_t>(beyond + 1)) << "every record read";
    char field[11] = {};
    int fd = ::open((tmp.path() / "DATA" / "ALLUSERS.DAT").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pread(fd, field, sizeof field,
                      static_cast<off_t>(beyond * 32767 + allusers_layout::level_offset)), 11);
    ::close(fd);
    EXPECT_EQ(std::string(field, 11), "\x05GUEST     ");
}

TEST(HostDosRunLargeFiles, AFileOf4GiBIsRefusedBeforeAnyRecord) {
    fakes::TempDir tmp("relevel-large");
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "DATA\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT", fakes::seclevel_bytes(std::vector<std::string>{"GUEST"}));
    fs::create_directories(tmp.path() / "DATA");
    write_sparse_users(tmp.path() / "DATA" / "ALLUSERS.DAT", (std::size_t{1} << 32) + 100, {3});
    if (::testing::Test::IsSkipped()) return;
    HostRun run(tmp.path());
    EXPECT_EQ(run.run({"PREVIEW", "GUEST"}), 1);
    EXPECT_EQ(run.driver.text_on(22), "ALLUSERS.DAT is too large for DOS (4 GiB or more) -- nothing done.");
    EXPECT_EQ(run.state.record_number, 0) << "no record read";
    EXPECT_THAT(run.report(), ::testing::HasSubstr((tmp.path() / "DATA" / "ALLUSERS.DAT").string()));
}

// The BBS of two_previews in c/WC30 below tmp, MAKEWILD.DAT naming C:\\WC30\\; gives the folder.
fs::path two_previews_in_c_wc30(const fakes::TempDir& tmp) {
    const fs::path bbs = tmp.path() / "c" / "WC30";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"GUEST", {}}}},
                      .allusers = two_previews});
    return bbs;
}

// A user file with another name (a hard link, as `ln` or `cp -l` make a backup) is
// refused before the first question: a change to it would change the backup too.
TEST(HostDosRunReport, AHardLinkedUserFileIsRefusedBeforeTheDialogue) {
    fakes::TempDir tmp("relevel-report");
    const fs::path bbs = two_previews_in_c_wc30(tmp);
    const std::string users = (bbs / "ALLUSERS.DAT").string();
    fs::create_hard_link(users, tmp.path() / "USERS.BAK");
    HostRun run(bbs);
    EXPECT_EQ(run.run({"preview", "guest"}), 1);
    EXPECT_EQ(run.driver.text_on(22), "ALLUSERS.DAT has another name (a hard link) -- copy it with cp first.");
    EXPECT_EQ(run.driver.text_on(10), "") << "no dialogue";
    EXPECT_EQ(run.report(), "relevel: " + users +
                                ": the file has 1 other name (hard link), which shares every change "
                                "made to it; nothing changed -- make the copy with cp");
    EXPECT_EQ(fakes::read_file(users), fakes::allusers_bytes(two_previews));
}

// A folder named ALLUSERS.DAT has names of its own (its `.` and its entries' `..`), but no
// hard link: the open refuses it after the dialogue, as a folder.
TEST(HostDosRunReport, AFolderNamedAsTheUserFileIsRefusedByTheOpen) {
    fakes::TempDir tmp("relevel-report");
    const fs::path bbs = two_previews_in_c_wc30(tmp);
    fs::remove(bbs / "ALLUSERS.DAT");
    fs::create_directories(bbs / "ALLUSERS.DAT" / "SUB");
    HostRun run(bbs);
    EXPECT_EQ(run.run({"preview", "guest"}), 2);
    EXPECT_EQ(run.driver.text_on(22), "ECode error: 261, Element: 0");
    EXPECT_THAT(run.report(), ::testing::Not(::testing::HasSubstr("hard link")));
}

// The line after the run: the other names a user file has when it is opened (one made
// during the dialogue), and a pass a signal ends part way, which a second run with the
// same answers finishes.
TEST(HostDosRunReport, TellsOfHardLinksAndOfAnInterruptedPass) {
    fakes::TempDir tmp("relevel-report");
    const fs::path bbs = two_previews_in_c_wc30(tmp);
    const std::string users = (bbs / "ALLUSERS.DAT").string();

    // The link is made as the pass opens the file; the first rewrite brings a SIGINT,
    // which takes effect at the head of the next record.
    HostRun interrupted(bbs, {}, [&](HostRun& run) {
        HostIo io = system_io();
        io.fstat = [&run, &tmp, users](int fd, struct stat* st) {
            if (run.state.error_context == "ERROR reading ALLUSERS.DAT" &&
                !fs::exists(tmp.path() / "USERS.BAK"))
                fs::create_hard_link(users, tmp.path() / "USERS.BAK");
            return ::fstat(fd, st);
        };
        io.pwrite = [&run](int fd, const void* buf, size_t n, off_t at) {
            run.driver.signals.pending = SIGINT;
            return ::pwrite(fd, buf, n, at);
        };
        return io;
    });
    EXPECT_EQ(interrupted.run({"preview", "guest"}), 128 + SIGINT);
    EXPECT_EQ(interrupted.report(),
              "relevel: ended by signal 2 at " + users +
                  "; 1 user record modified before it; the file has 1 other name (hard link), "
                  "which shares the change; run relevel again with the same answers");

    fs::remove(tmp.path() / "USERS.BAK");
    HostRun again(bbs);
    EXPECT_EQ(again.run({"preview", "guest"}), 0);
    EXPECT_EQ(again.report(), "relevel: " + users + ": 1 user record modified");
    EXPECT_EQ(fakes::read_file(users), converted(fakes::allusers_bytes(two_previews)));
}

// Every exit status from the signal base up is the end a signal made, the base itself
// included; one below it is not.
TEST(HostDosRunReport, StatusesFromTheSignalBaseUpAreSignalEnds) {
    fakes::TempDir tmp("relevel-report");
    HostRun run(tmp.path());
    run.state.error_number = 5;
    struct Case {
        int status;
        std::string line;
    };
    for (const Case& c : {Case{exit_status::signal_base - 1, "relevel: run-time error 5"},
                          Case{exit_status::signal_base, "relevel: ended by signal 0"},
                          Case{exit_status::signal_base + 15, "relevel: ended by signal 15"}}) {
        run.state.exit_status = c.status;
        EXPECT_THAT(run.report(), ::testing::StartsWith(c.line)) << c.status;
    }
}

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
    // the header and record 1 on their own (record 1 again for the bytes its rewrite
    // replaces), and the reads that find the ends of the files. One read per record would
    // be over 4096.
    EXPECT_LE(host_reads, users * r / ReadAhead::capacity + 10) << host_reads;
    EXPECT_LE(record_reads, 2u) << "records are not read one by one";
    fakes::Bytes want = before;
    const std::string field = "\x05GUEST     ";
    for (std::size_t n = 1; n <= users; n += 4)
        std::copy(field.begin(), field.end(),
                  want.begin() + static_cast<std::ptrdiff_t>(n * r + allusers_layout::level_offset));
    EXPECT_TRUE(fakes::read_file(tmp.path() / "USERS" / "ALLUSERS.DAT") == want);
}

// Another program that takes no lock cuts the user file short while the pass is already
// past the new end: the pass ends there, as at any end of the file, writes nothing past it,
// and the line after the run says so. The read-ahead never ages here (a loaded machine
// must not read it again).
struct CutCase {
    enum When {
        read_ahead_reaches,  // as the read-ahead first reads at or beyond record `at`
        after_a_rewrite,     // just after the rewrite of record `at`
        while_served,        // as the read-ahead serves the record after that rewrite
        before_a_write,      // between the size check and the write of the first rewrite
                             // once the read-ahead has read at or beyond record `at`
    };
    const char* name;
    When when;
    std::size_t at;
    std::size_t kept;      // the records the file keeps, its header included
    int ends_at;           // the record number the pass ends at
    int modified;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class HostDosRunCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(HostDosRunCut, ThePassEndsAtTheNewEndAndWritesNothingPastIt) {
    const CutCase& c = GetParam();
    fakes::TempDir tmp("relevel-cut");
    constexpr std::size_t r = 1000;  // does not divide the page: blocks begin inside records
    fakes::AllusersSpec spec{.record_length = r};
    for (std::size_t i = 0; i < 1000; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i), .level = i % 4 ? "GUEST" : "PREVIEW"});
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
    const fakes::Bytes before = fakes::allusers_bytes(spec);
    const fs::path users = tmp.path() / "USERS" / "ALLUSERS.DAT";
    fakes::write_file(users.parent_path(), "ALLUSERS.DAT", before);

    bool reached = false;
    bool rewritten = false;
    int user_fd = -1;
    bool cut = false;
    const off_t at = static_cast<off_t>(c.at * r);
    const off_t kept = static_cast<off_t>(c.kept * r);
    HostRun run(tmp.path(), {}, [&](HostRun&) {
        HostIo io = system_io();
        io.pread = [&](int fd, void* buf, size_t n, off_t off) {
            reached = reached || (off >= at && n > r);
            if (c.when == CutCase::read_ahead_reaches && reached && !cut)
                cut = ::ftruncate(fd, kept) == 0;
            return ::pread(fd, buf, n, off);
        };
        io.pwrite = [&](int fd, const void* buf, size_t n, off_t off) {
            const ssize_t done = ::pwrite(fd, buf, n, off);
            // The rewrite of record `at` writes the bytes it changes, somewhere in the record.
            if (off >= at && off < at + static_cast<off_t>(r)) {
                rewritten = true;
                if (c.when == CutCase::after_a_rewrite && !cut) cut = ::ftruncate(fd, kept) == 0;
            }
            user_fd = fd;
            return done;
        };
        // The size check answers the size the file has, and the cut lands before the write.
        io.seek_end = [&](int fd) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            if (c.when == CutCase::before_a_write && reached && !cut)
                cut = ::ftruncate(fd, kept) == 0;
            return size;
        };
        // The read-ahead asks the clock for each read it serves.
        io.monotonic_ms = [&] {
            if (c.when == CutCase::while_served && rewritten && !cut)
                cut = ::ftruncate(user_fd, kept) == 0;
            return uint64_t{0};
        };
        return io;
    });
    EXPECT_EQ(run.run({"preview", "guest"}), 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(run.state.record_number, c.ends_at);
    EXPECT_EQ(run.driver.text_on(18), std::to_string(c.modified) + " user records modified.");
    fakes::Bytes want(before.begin(), before.begin() + kept);
    const std::string field = "\x05GUEST     ";
    for (std::size_t n = 1; n < c.kept; n += 4)
        std::copy(field.begin(), field.end(),
                  want.begin() + static_cast<std::ptrdiff_t>(n * r + allusers_layout::level_offset));
    EXPECT_EQ(fs::file_size(users), want.size()) << "written past the new end";
    EXPECT_TRUE(fakes::read_file(users) == want);
    EXPECT_THAT(run.report(), ::testing::HasSubstr(
                                  std::to_string(c.modified) +
                                  " user records modified; another program cut the file short "
                                  "during the pass, which ended at its new end"));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, HostDosRunCut,
    ::testing::Values(
        // Records 778 on are in the fourth block: read ahead, it finds that the file now
        // ends at record 300, below where the block begins.
        CutCase{"BeforeTheReadAheadReachesTheRecords", CutCase::read_ahead_reaches, 600, 300,
                778, 195},
        // Record 601 rewritten, the file is cut below it: the record is gone again and not
        // counted, and the pass ends there.
        CutCase{"JustAfterARewrite", CutCase::after_a_rewrite, 601, 300, 601, 150},
        // Record 601 rewritten and checked, the file is cut as the buffer serves record
        // 602: it still holds records 602 to 777, and the next match, 605, finds the file
        // too short to take it back.
        CutCase{"WhileTheReadAheadHoldsTheRecords", CutCase::while_served, 601, 300, 605, 151},
        // Read ahead from record 778 on; the size check for record 781 finds it whole, and
        // the file is cut before its write lands past the new end: the growth is taken
        // back and the record not counted.
        CutCase{"BetweenTheSizeCheckAndTheWrite", CutCase::before_a_write, 600, 300, 781, 195}),
    [](const auto& info) { return std::string(info.param.name); });

// Records of 135 bytes end with the level field, so the rewrite of the last record ends
// where the file did. Cut below that record between the size check and the write, the
// file must not be grown back to its old length, zeros and all, and the record counted.
TEST(HostDosRunCutLast, TheLastShortestRecordCutBeforeItsWriteIsNotWrittenBack) {
    fakes::TempDir tmp("relevel-cut-last");
    constexpr std::size_t r = allusers_layout::shortest_record;
    constexpr std::size_t users = 20;
    fakes::AllusersSpec spec{.record_length = r};
    for (std::size_t i = 1; i <= users; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i), .level = i == users ? "PREVIEW" : "GUEST"});
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "SUPERUSERS"}));
    const fakes::Bytes before = fakes::allusers_bytes(spec);
    ASSERT_EQ(before.size(), (users + 1) * r);
    const fs::path file = tmp.path() / "USERS" / "ALLUSERS.DAT";
    fakes::write_file(file.parent_path(), "ALLUSERS.DAT", before);

    const off_t kept = static_cast<off_t>(users * r - 100);  // inside the record, below its level
    bool passing = false;
    bool cut = false;
    HostRun run(tmp.path(), {}, [&](HostRun&) {
        HostIo io = system_io();
        io.pread = [&](int fd, void* buf, size_t n, off_t off) {
            // The read-ahead's first block of the user file: the pass has begun.
            struct stat st {};
            passing = passing || (n > r && ::fstat(fd, &st) == 0 &&
                                  st.st_size == static_cast<off_t>(before.size()));
            return ::pread(fd, buf, n, off);
        };
        // The size check of the only match answers the size the file has; then it is cut.
        io.seek_end = [&](int fd) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            if (passing && !cut) cut = ::ftruncate(fd, kept) == 0;
            return size;
        };
        return io;
    });
    EXPECT_EQ(run.run({"preview", "superusers"}), 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(kept)) << "written past the new end";
    EXPECT_TRUE(fakes::read_file(file) == fakes::Bytes(before.begin(), before.begin() + kept));
    EXPECT_EQ(run.driver.text_on(18), "NO user records matched PREVIEW");
    EXPECT_THAT(run.report(), ::testing::HasSubstr("another program cut the file short"));
}

// Another program moves a copy over the user file during the pass (mv ALLUSERS.NEW
// ALLUSERS.DAT): the changes go to the file it replaced, so the line after the run says
// that the file at the path has none of them, and the run fails.
TEST(HostDosRunReplaced, TheLineSaysTheFileAtThePathHasNoneOfTheChanges) {
    fakes::TempDir tmp("relevel-replaced");
    fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(tmp.path(), "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
    const fakes::Bytes before = fakes::allusers_bytes(two_previews);
    const fs::path users = tmp.path() / "USERS" / "ALLUSERS.DAT";
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "left alone");
        fakes::write_file(users.parent_path(), "ALLUSERS.DAT", before);
        fakes::write_file(users.parent_path(), "ALLUSERS.NEW", before);
        bool moved = false;
        HostRun run(tmp.path(), {}, [&](HostRun&) {
            HostIo io = system_io();
            io.pwrite = [&](int fd, const void* buf, size_t n, off_t off) {
                const ssize_t done = ::pwrite(fd, buf, n, off);
                if (replaced && !moved) {
                    fs::rename(users.parent_path() / "ALLUSERS.NEW", users);
                    moved = true;
                }
                return done;
            };
            return io;
        });
        const int status = run.run({"preview", "guest"});
        EXPECT_EQ(run_exit_status(run.state, run.dos, status), replaced ? 2 : 0);
        EXPECT_EQ(run.driver.text_on(18), "2 user records modified.");
        if (replaced) {
            EXPECT_EQ(run.report(), "relevel: " + users.string() +
                                        ": 2 user records modified in a file another program "
                                        "then replaced or removed there -- the file at that "
                                        "path now has none of the changes");
            EXPECT_TRUE(fakes::read_file(users) == before);
        } else {
            EXPECT_EQ(run.report(), "relevel: " + users.string() + ": 2 user records modified");
        }
    }
}

// A user file with holes is read as its dense copy: the same bytes of every record and the
// same screen after it, the same records rewritten, the same bytes after. Its holes begin and end inside records (the
// record length does not divide the page), one spans a block of the read-ahead and one
// runs to the end; the records wholly in a hole are active records without a name. The
// host is asked for the bytes of the data alone, not those of the holes.
TEST(HostDosRunSparse, AFileWithHolesReadsAsItsDenseCopy) {
    constexpr std::size_t r = 1000;
    fakes::AllusersSpec spec{.record_length = r};
    for (std::size_t i = 0; i < 700; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i), .level = i % 3 ? "GUEST" : "PREVIEW"});
    fakes::Bytes image = fakes::allusers_bytes(spec);
    struct Span { std::size_t from, to; };
    const std::vector<Span> holes = {{5 * r + 300, 290 * r + 700}, {400 * r + 10, 410 * r + 999},
                                     {600 * r + 500, image.size()}};
    for (const Span& h : holes) std::fill(image.begin() + h.from, image.begin() + h.to, 0);

    struct Seen {
        // Before each record: every cell's character and colours, and the record read last.
        std::vector<std::string> screens;
        std::size_t bytes_read = 0;        // of the user file, by the host
        fakes::Bytes after;
        int status = -1;
        int modified = -1;
    };
    auto run_on = [&](bool sparse) {
        Seen seen;
        fakes::TempDir tmp("relevel-sparse");
        fakes::write_file(tmp.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
        fakes::write_file(tmp.path(), "SECLEVEL.DAT",
                          fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "GUEST", "REGULAR"}));
        fs::create_directories(tmp.path() / "USERS");
        const fs::path users = tmp.path() / "USERS" / "ALLUSERS.DAT";
        if (!sparse) {
            fakes::write_file(users.parent_path(), "ALLUSERS.DAT", image);
        } else {
            // Every byte but the pages that lie wholly in a hole, which are never written.
            const int fd = ::open(users.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(image.size())), 0);
            std::size_t at = 0;
            for (const Span& h : holes) {
                const std::size_t from = (h.from + 4095) / 4096 * 4096;
                const std::size_t to = h.to == image.size() ? h.to : h.to / 4096 * 4096;
                EXPECT_EQ(::pwrite(fd, image.data() + at, from - at, static_cast<off_t>(at)),
                          static_cast<ssize_t>(from - at));
                at = to;
            }
            ::close(fd);
            const int check = ::open(users.c_str(), O_RDONLY);
            const off_t hole = ::lseek(check, 0, SEEK_HOLE);
            ::close(check);
            if (hole != static_cast<off_t>((holes[0].from + 4095) / 4096 * 4096)) return seen;
        }
        HostRun run(tmp.path(), {}, [&](HostRun&) {
            HostIo io = system_io();
            io.pread = [&](int fd, void* buf, size_t n, off_t off) {
                const ssize_t got = ::pread(fd, buf, n, off);
                if (n > r && got > 0) seen.bytes_read += static_cast<std::size_t>(got);
                return got;
            };
            io.monotonic_ms = [] { return uint64_t{0}; };
            return io;
        });
        run.driver.console.on_present_due = [&] {
            std::string cells;
            for (int row = 1; row <= 25; ++row)
                for (int column = 1; column <= 80; ++column) {
                    const Cell& c = run.driver.console.screen.cell(row, column);
                    cells += {static_cast<char>(c.ch), static_cast<char>(c.foreground),
                              static_cast<char>(c.background)};
                }
            const RecordBuffer& record = run.state.record_buffer;
            cells.append(record.begin(), record.end());
            seen.screens.push_back(std::move(cells));
        };
        seen.status = run.run({"preview", "guest"});
        seen.modified = run.state.modified_count;
        seen.after = fakes::read_file(users);
        return seen;
    };
    const Seen dense = run_on(false);
    const Seen sparse = run_on(true);
    if (sparse.status < 0) GTEST_SKIP() << "this file system keeps no holes";
    EXPECT_EQ(dense.status, 0);
    EXPECT_EQ(sparse.status, 0);
    EXPECT_GT(dense.modified, 100);
    EXPECT_EQ(sparse.modified, dense.modified);
    EXPECT_EQ(dense.screens.size(), 701u) << "a frame point before each record and the read at the end";
    ASSERT_EQ(sparse.screens.size(), dense.screens.size());
    for (std::size_t i = 0; i < dense.screens.size(); ++i)
        ASSERT_TRUE(sparse.screens[i] == dense.screens[i]) << "the screen before record " << i + 1;
    EXPECT_TRUE(sparse.after == dense.after) << "the files differ";
    EXPECT_GE(dense.bytes_read, image.size() - r);
    EXPECT_LT(sparse.bytes_read, image.size() / 2) << "the holes were read";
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
    EXPECT_EQ(run_report_line(state, dos),
              "relevel: C:\\WC30\\ALLUSERS.DAT: not found under " + main_dir.string() +
                  " or a folder above it (RELEVEL_DRIVE_C names the folder of drive C:); nothing changed");
}

}  // namespace
}  // namespace relevel::testing
