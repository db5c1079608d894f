/*
 * Runs the DOS file calls of WinDos on real Windows files and checks the DOS error codes, the
 * bytes on disk and the notes kept about the host side. Each fixture test has a folder of its own
 * that is mapped as drive C:, so a DOS name such as C:\WC30\ALLUSERS.DAT lands inside it. Failures
 * that a disk does not give on demand are made by replacing the read or write function in WinIo;
 * the others come from real attributes, handles and locks. The drive tests build WinDosNames
 * directly from a current directory and an environment function, and the last test checks the
 * error table alone.
 */
#include "hosts/windows/win_dos.h"

#include "platform/dos_services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver_run.h"
#include "fakes/wildcat_fixture.h"
#include "main_support/run_report.h"
#include "hosts/windows/wide_text.h"
#include "hosts/windows/win_errors.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;

// A DOS open mode holds the access in its low three bits and the sharing in bits 4 to 6: 0x40 is
// access 0, reading, with sharing 4, deny none.
constexpr uint8_t read_deny_none = 0x40;
constexpr uint8_t read_write = 0x02;  // compatibility mode

// Stands in for the program's critical-error handler: it gives the same answer each time and keeps
// the codes, so a test can tell which were raised and how often.
struct RecordingHandler : CriticalErrorHandler {
    explicit RecordingHandler(uint8_t answer) : answer(answer) {}
    uint8_t on_critical_error(uint16_t di) override {
        codes.push_back(di);
        return answer;
    }
    uint8_t answer;
    std::vector<uint16_t> codes;
};

// A folder of its own below the temporary folder, as the BBS's drive C:.
class WinDosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep test processes that run at the same time out
        // of each other's folders.
        root = fs::temp_directory_path() /
               ("relevel-windos-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left a folder of this name, and its files would
        // change what the test finds.
        remove_tree(api_path(host_path_from(root.wstring())));
        fs::create_directories(root);
    }
    void TearDown() override { remove_tree(api_path(host_path_from(root.wstring()))); }
    // Removes a folder and all below it through the wide API's long-path form, which
    // std::filesystem does not use here: a tree deeper than 260 characters goes too and is
    // never left for a later run (whose process number Wine may give again) to trip over.
    static void remove_tree(const std::wstring& dir) {
        WIN32_FIND_DATAW entry{};
        // A folder that does not exist gives an invalid handle here and a failed removal below,
        // both ignored, so SetUp can call this before anything was created.
        HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                // Without this the recursion would enter the folder itself again and climb into
                // its parent, deleting what lies outside the test.
                if (name == L"." || name == L"..") continue;
                const std::wstring path = dir + L"\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // Contents go first, because RemoveDirectoryW takes only an empty folder.
                    remove_tree(path);
                } else {
                    // DeleteFileW refuses a read-only file, and a test may leave one behind when
                    // it stops early.
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &entry));
            // The search has to be closed before the folder is removed, since an open search
            // handle keeps the folder in use.
            FindClose(search);
        }
        RemoveDirectoryW(dir.c_str());
    }
    void file(const fs::path& rel, const std::string& content) const {
        fs::create_directories((root / rel).parent_path());
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before a test opens it. Binary mode keeps lengths exact.
        std::ofstream(root / rel, std::ios::binary) << content;
    }
    std::string content(const fs::path& rel) const {
        // A file that cannot be opened reads as an empty string, so a comparison with expected
        // bytes fails instead of throwing.
        std::ifstream in(root / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Services whose current directory is `dir` below the root, drive C: mapped to the root.
    std::unique_ptr<WinDos> dos(const fs::path& dir = {}, WinIo io = system_win_io()) const {
        const std::string root_path = host_path_from(root.wstring());
        const std::string current = host_path_from((root / dir).wstring());
        // The path is captured by value, so the function stays usable after dos() has returned.
        auto env = [root_path](const std::string& name) -> std::optional<std::string> {
            if (name == "RELEVEL_DRIVE_C") return root_path;
            return std::nullopt;
        };
        return std::make_unique<WinDos>(WinDosNames(current, env), std::move(io));
    }

    fs::path root;
};

TEST_F(WinDosTest, ReadsAndWritesAtEachHandlesPositionFromHandleFive) {
    file("WC30/ALLUSERS.DAT", "0123456789");
    auto d = dos("WC30");
    uint16_t first = 0, second = 0;
    ASSERT_FALSE(d->open("C:\\WC30\\ALLUSERS.DAT", read_write, first).failed);
    // The same file under a relative name in other letters, found through the current directory.
    // It is opened for reading because the first handle already holds it for writing.
    ASSERT_FALSE(d->open("allusers.dat", read_deny_none, second).failed);
    // DOS keeps handles 0 to 4 for the standard devices, so a program's first file gets 5.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
    uint32_t at = 0;
    // The second argument is the origin as in DOS: 0 the start, 1 the current position, 2 the end.
    ASSERT_FALSE(d->move_position(first, 0, 4, at).failed);
    uint16_t moved = 0;
    ASSERT_FALSE(d->write(first, reinterpret_cast<const uint8_t*>("ab"), 2, moved).failed);
    EXPECT_EQ(moved, 2);
    uint8_t got[16] = {};
    // The second handle still stands at 0 although the first has moved to 6. It asks for 16 bytes,
    // gets the 10 there are, and sees the two just written before any close.
    ASSERT_FALSE(d->read(second, got, 16, moved).failed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), moved), "0123ab6789");
    ASSERT_FALSE(d->move_position(first, 2, 0, at).failed);
    EXPECT_EQ(at, 10u);
    // From position 10, a move of -11 would end at -1, before the start of the file.
    EXPECT_EQ(d->move_position(first, 1, -11, at).error, dos_err::negative_seek);
    EXPECT_FALSE(d->close(first).failed);
    EXPECT_FALSE(d->close(second).failed);
    EXPECT_EQ(d->close(second).error, dos_err::invalid_handle);
    EXPECT_EQ(content("WC30/ALLUSERS.DAT"), "0123ab6789");
    EXPECT_EQ(d->notes().written_path, host_path_from((root / "WC30" / "ALLUSERS.DAT").wstring()));
}

TEST_F(WinDosTest, FailedOpensGiveTheirDosErrors) {
    file("WC30/ALLUSERS.DAT", "x");
    file("WC30/LOCKED.DAT", "x");
    SetFileAttributesW((root / "WC30" / "LOCKED.DAT").c_str(), FILE_ATTRIBUTE_READONLY);
    auto d = dos("WC30");
    struct Case {
        const char* name;
        uint8_t mode;
        uint16_t error;
    };
    // A missing file and a missing folder give different errors, and opening a folder counts as
    // denied access. Mode 0x03 has access 3, where DOS knows 0 to 2; mode 0x50 has sharing 5,
    // where it knows 0 to 4.
    for (Case c : {Case{"MISSING.DAT", read_deny_none, dos_err::file_not_found},
                   Case{"NODIR\\ALLUSERS.DAT", read_deny_none, dos_err::path_not_found},
                   Case{"LOCKED.DAT", read_write, dos_err::access_denied},
                   Case{"C:\\WC30", read_deny_none, dos_err::access_denied},
                   Case{"ALLUSERS.DAT", 0x03, dos_err::invalid_access_code},
                   Case{"ALLUSERS.DAT", 0x50, dos_err::invalid_access_code}}) {
        uint16_t handle = 0;
        DosResult r = d->open(c.name, c.mode, handle);
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    uint16_t handle = 0;
    EXPECT_FALSE(d->open("LOCKED.DAT", read_deny_none, handle).failed) << "read-only reads";
    d->close(handle);
    SetFileAttributesW((root / "WC30" / "LOCKED.DAT").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinDosTest, AWriteOpenSharesReadingOnlyAndMeetsOtherWritersAsSharingViolations) {
    file("ALLUSERS.DAT", "users");
    const std::wstring path = (root / "ALLUSERS.DAT").wstring();
    // Shares both reading and writing, so a refusal comes from the way WinDos holds the file and
    // not from this handle's own sharing.
    auto other = [&](DWORD access) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    {
        auto d = dos();
        uint16_t handle = 0;
        ASSERT_FALSE(d->open("ALLUSERS.DAT", read_write, handle).failed);
        HANDLE reader = other(GENERIC_READ);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "others may read";
        CloseHandle(reader);
        HANDLE writer = other(GENERIC_READ | GENERIC_WRITE);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "a second writer is refused";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(d->close(handle).failed);
    }
    // Now the other side comes first. Windows checks sharing both ways: this handle permits a
    // second writer, but its own write access conflicts with a write open that shares only
    // reading.
    HANDLE editor = other(GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    auto d = dos();
    uint16_t handle = 0;
    DosResult r = d->open("ALLUSERS.DAT", read_write, handle);
    EXPECT_EQ(r.error, dos_err::sharing_violation);
    EXPECT_EQ(d->notes().host_error, ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(d->open("ALLUSERS.DAT", read_deny_none, handle).failed) << "reading is shared";
    CloseHandle(editor);
}

// A program that shares the file but locks what it uses (a DOS program's record locks,
// passed on by an emulator): a write open takes an exclusive lock over the whole file,
// which such a program meets until the close, and cannot take one while it holds its own.
TEST_F(WinDosTest, AWriteOpenLocksTheWholeFileUntilItsClose) {
    file("ALLUSERS.DAT", "users");
    const std::wstring path = (root / "ALLUSERS.DAT").wstring();
    // Opened for reading only, so the sharing check lets the write open through and the lock alone
    // decides. Read access is enough for LockFileEx.
    const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto lock_range = [&](DWORD flags) {
        OVERLAPPED at{};
        at.Offset = 2;
        // One byte at offset 2 is locked. Without the fail-immediately flag the call would wait
        // for the other lock, and the test would hang. Flags of 0 ask for a shared lock.
        return LockFileEx(other, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    };
    auto unlock_range = [&] {
        OVERLAPPED at{};
        // An unlock must name exactly the range that was locked, so offset and length repeat those
        // of lock_range.
        at.Offset = 2;
        UnlockFileEx(other, 0, 1, 0, &at);
    };
    {
        auto d = dos();
        uint16_t handle = 0;
        ASSERT_FALSE(d->open("ALLUSERS.DAT", read_write, handle).failed);
        EXPECT_FALSE(lock_range(0)) << "a shared lock is refused";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
        EXPECT_FALSE(d->close(handle).failed);
        // This exclusive lock stays held past the block and is what the next write open runs into.
        EXPECT_TRUE(lock_range(LOCKFILE_EXCLUSIVE_LOCK)) << "the close gave the lock back";
    }
    auto d = dos();
    uint16_t handle = 0;
    DosResult r = d->open("ALLUSERS.DAT", read_write, handle);
    // The refused lock reaches the program as a sharing violation of the open, while the notes
    // keep the Windows error that tells the two apart.
    EXPECT_EQ(r.error, dos_err::sharing_violation);
    EXPECT_EQ(d->notes().host_error, ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(d->open("ALLUSERS.DAT", read_deny_none, handle).failed) << "a reader takes no lock";
    d->close(handle);
    unlock_range();
    // Succeeding now also shows that the refused open left no handle or lock of its own behind.
    ASSERT_FALSE(d->open("ALLUSERS.DAT", read_write, handle).failed);
    d->close(handle);
    CloseHandle(other);
    EXPECT_EQ(content("ALLUSERS.DAT"), "users");
}

TEST_F(WinDosTest, AWriteThatLandsInPartIsPutBackAndFailsAsDiskFull) {
    file("ALLUSERS.DAT", std::string(64, 'o'));
    WinIo io = system_win_io();
    // A second copy keeps the system's functions, because io.write is replaced next and the
    // replacement still has to reach the real write.
    WinIo real = io;
    io.write = [real](HANDLE f, const void* buffer, DWORD count, uint64_t offset, DWORD& moved) {
        // The disk fills after the first 3 bytes of a write of more.
        if (count > 3) {
            real.write(f, buffer, 3, offset, moved);
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        return real.write(f, buffer, count, offset, moved);
    };
    auto d = dos({}, io);
    uint16_t handle = 0;
    ASSERT_FALSE(d->open("ALLUSERS.DAT", read_write, handle).failed);
    uint32_t at = 0;
    ASSERT_FALSE(d->move_position(handle, 0, 10, at).failed);
    uint16_t moved = 0;
    // At position 10 the first 3 of 8 bytes, NEW, land before the failure. Putting back the three
    // old letters at 10 to 12 makes the file 64 times o again, so no partial write is noted.
    DosResult r = d->write(handle, reinterpret_cast<const uint8_t*>("NEWLEVEL"), 8, moved);
    EXPECT_EQ(r.error, dos_err::disk_full);
    EXPECT_FALSE(d->notes().partial_write);
    EXPECT_FALSE(d->close(handle).failed);
    EXPECT_EQ(content("ALLUSERS.DAT"), std::string(64, 'o'));
}

TEST_F(WinDosTest, DeviceErrorsTakeTheCriticalErrorPathAndEndAs83) {
    file("ALLUSERS.DAT", "data");
    struct Case {
        DWORD error;
        uint16_t critical;
    };
    for (Case c : {Case{ERROR_CRC, critical_err::read_fault},
                   Case{ERROR_NOT_READY, critical_err::not_ready},
                   Case{ERROR_SECTOR_NOT_FOUND, critical_err::read_fault}}) {
        WinIo io = system_win_io();
        // Only reading is replaced, so the open still succeeds and the error strikes on the read.
        io.read = [c](HANDLE, void*, DWORD, uint64_t, DWORD& moved) {
            moved = 0;
            SetLastError(c.error);
            return false;
        };
        auto d = dos({}, io);
        RecordingHandler fail(critical_answer::fail);
        d->set_critical_vector(&fail);
        uint16_t handle = 0;
        ASSERT_FALSE(d->open("ALLUSERS.DAT", read_deny_none, handle).failed);
        uint8_t got[4];
        uint16_t moved = 0;
        // Whatever the Windows error was, the caller sees the one DOS error for a critical error
        // answered with fail; the cause is known only to the handler.
        EXPECT_EQ(d->read(handle, got, 4, moved).error, dos_err::fail_on_int24) << c.error;
        // Exactly one code per read: after the answer fail, the read is not tried again.
        EXPECT_EQ(fail.codes, std::vector<uint16_t>{c.critical}) << c.error;
        d->close(handle);
    }
}

// A write-protected medium meets the run as DOS meets a write-protected disk: a critical
// error of code 0, failed by the file layer's capture, so the DOS call fails with 83
// (ECode 339), and the line after the run says what it was and that nothing changed.
TEST_F(WinDosTest, AWriteProtectedMediumEndsWithECode339InItsOwnWords) {
    fakes::BbsSpec bbs;  // MAKEWILD.DAT names the user file C:\WC30\ALLUSERS.DAT
    bbs.seclevel.levels = {{"NEWUSER", {}}, {"PATRON", {}}};
    // ANN holds DONOR, so changing DONOR to PATRON gives the run a record to write, and that write
    // is the one that fails.
    bbs.allusers.users = {{.name = "ANN", .level = "DONOR"}};
    fakes::write_bbs(root / "WC30", root / "WC30", bbs);
    const fakes::Bytes before = fakes::read_file(root / "WC30" / "ALLUSERS.DAT");
    WinIo io = system_win_io();
    // Every write fails with nothing moved, while opening and reading work, so the run gets as far
    // as changing the user file.
    io.write = [](HANDLE, const void*, DWORD, uint64_t, DWORD& moved) {
        moved = 0;
        SetLastError(ERROR_WRITE_PROTECT);
        return false;
    };
    auto d = dos("WC30", io);
    testing::DriverRun run;
    RunState state(Platform{run.console, run.clock, run.tones, run.hardware, *d, run.signals});
    // The answers are queued before the run starts: the old level, then the new one.
    run.type({"DONOR", "PATRON"});
    EXPECT_EQ(run_with_error_trap(state, main_sequence), 2);
    // The ECode is 256 more than the DOS error: 256 + 83 = 339.
    EXPECT_EQ(run.text_on(22), "ECode error: 339, Element: 0");
    EXPECT_EQ(fakes::read_file(root / "WC30" / "ALLUSERS.DAT"), before);
    EXPECT_EQ(run_report_line(state, *d),
              "relevel: " + d->shown_path(d->notes().written_path) +
                  ": write-protected medium (ECode 339); nothing changed");
}

TEST_F(WinDosTest, FindsFoldersBeyond260CharactersAndOutsideAscii) {
    fs::path deep = L"Z\u00fcrich-\u0411\u0411\u0421";
    // Twelve folders of 24 letters, each with its separator, add 300 characters, which passes 260
    // however short the temporary folder's path is.
    for (int i = 0; i < 12; ++i) deep /= std::string(24, static_cast<char>('a' + i));
    fs::create_directories(root / deep);
    ASSERT_GT((root / deep).wstring().size(), 260u);
    file(deep / "WC30" / "ALLUSERS.DAT", "deep");
    auto d = dos(deep / "WC30");
    uint16_t handle = 0;
    ASSERT_FALSE(d->open("ALLUSERS.DAT", read_deny_none, handle).failed);
    uint8_t got[8] = {};
    uint16_t moved = 0;
    ASSERT_FALSE(d->read(handle, got, 8, moved).failed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), moved), "deep");
    d->close(handle);
    FindArea area;
    // The transfer area has to be set before the search, because find_first leaves its result
    // there.
    d->set_transfer_area(&area);
    ASSERT_FALSE(d->find_first("ALLUSERS.DAT", 0).failed);
    // In the DOS search record the name starts at byte 30 and ends in a zero byte. The size is a
    // 32-bit number from byte 26, lowest byte first, so a size of 4 stands in that byte alone.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area.bytes + 30)), "ALLUSERS.DAT");
    EXPECT_EQ(area.bytes[26], 4) << "size";
    EXPECT_NE(d->shown_path(d->notes().host_path).find("Z\xc3\xbc" "rich"), std::string::npos)
        << "shown as UTF-8";
}

// Files are told apart by volume serial number and file index: a hard link of the live
// user file in a practice copy is the live file itself, a copy is a rival; and the other
// names of a file are counted.
TEST_F(WinDosTest, FilesAreToldApartByWhatTheyAreAndTheirNamesCounted) {
    file("WC30/DATA/ALLUSERS.DAT", "live");
    fs::create_directories(root / "WC30-TRY" / "DATA");
    const std::wstring live = api_path(host_path_from((root / "WC30/DATA/ALLUSERS.DAT").wstring()));
    const std::wstring linked = api_path(host_path_from((root / "WC30-TRY/DATA/ALLUSERS.DAT").wstring()));
    ASSERT_TRUE(CreateHardLinkW(linked.c_str(), live.c_str(), nullptr));
    // The name carries its closing zero byte within the string, in the form DOS calls take a path.
    const std::string name = std::string("C:\\WC30\\DATA\\ALLUSERS.DAT") + '\0';

    auto d = dos("WC30-TRY");
    char drive = 0;
    EXPECT_FALSE(d->name_has_rivals(name, drive)) << "one file under two names";
    EXPECT_TRUE(d->file_has_other_names(name));
    // Two names lead to the file, and the one asked about is not counted.
    EXPECT_EQ(d->notes().other_names, 1u);
    const std::string live_path = host_path_from((root / "WC30/DATA/ALLUSERS.DAT").wstring());
    EXPECT_EQ(d->names().real_path(live_path), live_path) << "no link on the way";

    // The link has to go before the copy is written: writing through it would change the live
    // file, and the two would still be one.
    ASSERT_TRUE(DeleteFileW(linked.c_str()));
    file("WC30-TRY/DATA/ALLUSERS.DAT", "copy");
    // New services, so that nothing found out about the linked file can carry over to the copy.
    auto again = dos("WC30-TRY");
    EXPECT_TRUE(again->name_has_rivals(name, drive)) << "a copy is another file";
    EXPECT_EQ(drive, 'C');
    EXPECT_FALSE(again->file_has_other_names(name));
}

// RELEVEL_DRIVE_<X> as a Windows user writes it: in other letters than the current
// directory, relative, with `..`, or a bare drive letter. The setting that holds the
// current directory makes its drive the current one, so that a rooted name without a
// drive (MAKEWILD.DAT's `\WC30\`) resolves under it.
TEST_F(WinDosTest, DriveSettingsAreTakenAsWindowsTakesThem) {
    file("WC30/ALLUSERS.DAT", "users");
    const std::string root_path = host_path_from(root.wstring());
    const std::string current = root_path + "/WC30";
    std::string other_case = root_path;  // every ASCII letter in the other case
    for (char& c : other_case) {
        // Flipping bit 0x20 changes the case of an ASCII letter: C (0x43) becomes c (0x63). The
        // colon, the slashes and the digits are left as they are.
        if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
    }
    struct Case {
        std::string setting;
        std::string root;  // the drive root it gives
        char current_drive;
        const char* opens;  // a rooted name it opens, or none
    };
    // Relative settings start from the current directory, WC30 below the root, so .. gives the
    // root and ./../WC30/. gives WC30 again. The root comes out in the spelling of the current
    // directory, not of the setting. Q: does not hold the current directory, so there is no
    // current drive and 0 is expected. The last case is the bare letter of the drive the folder
    // really is on.
    for (const Case& c :
         {Case{other_case, root_path, 'C', "\\WC30\\ALLUSERS.DAT"},
          Case{other_case + "\\wc30\\", current, 'C', "\\ALLUSERS.DAT"},
          Case{"..", root_path, 'C', "\\WC30\\ALLUSERS.DAT"},
          Case{"..\\WC30\\..\\", root_path, 'C', "C:\\WC30\\ALLUSERS.DAT"},
          Case{"./../WC30/.", current, 'C', "\\ALLUSERS.DAT"},
          Case{"Q:", "Q:/", 0, nullptr},
          Case{root_path.substr(0, 2), root_path.substr(0, 3), 'C', nullptr}}) {
        auto env = [&c](const std::string& name) -> std::optional<std::string> {
            if (name == "RELEVEL_DRIVE_C") return c.setting;
            return std::nullopt;
        };
        WinDosNames names(current, env);
        EXPECT_EQ(names.drive_root('C'), c.root) << c.setting;
        EXPECT_EQ(names.current_drive(), c.current_drive) << c.setting;
        if (c.opens == nullptr) continue;
        // The names are moved into the services here, so the checks on them have to come first.
        WinDos d(std::move(names));
        uint16_t handle = 0;
        EXPECT_FALSE(d.open(c.opens, read_deny_none, handle).failed) << c.setting;
        d.close(handle);
    }
}

// Every letter from A to Z is a drive setting; a lettered name on a drive that is not the
// current folder's and has none is left to no guess.
TEST_F(WinDosTest, DrivesAToZAreSettings) {
    file("WC30/ALLUSERS.DAT", "users");
    const std::string root_path = host_path_from(root.wstring());
    auto env = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "RELEVEL_DRIVE_A" || name == "RELEVEL_DRIVE_Z") return root_path;
        return std::nullopt;
    };
    WinDosNames names(root_path + "/WC30", env);
    EXPECT_EQ(names.drive_root('A'), root_path);
    EXPECT_EQ(names.drive_root('Z'), root_path);
    EXPECT_EQ(names.resolve("Z:\\WC30\\ALLUSERS.DAT").path, root_path + "/WC30/ALLUSERS.DAT");
    // Y has no setting and is not the current folder's drive, so it is reported as unmapped, and
    // resolving a name on it fails as a missing path.
    EXPECT_EQ(names.unmapped_drive("Y:\\WC30\\ALLUSERS.DAT"), 'Y');
    EXPECT_EQ(names.resolve("Y:\\WC30\\ALLUSERS.DAT").error, dos_err::path_not_found);
}

TEST(WindowsErrors, EachWindowsErrorHasItsDosCode) {
    struct Case {
        DWORD windows;
        uint16_t dos;
    };
    // Some numbers are the same on both sides, such as 2, 3, 5, 32 and 33. The two disk-full
    // errors meet in 39, device errors such as ERROR_CRC become 83, and an error without a DOS
    // counterpart becomes a general failure.
    for (Case c : {Case{ERROR_FILE_NOT_FOUND, 2}, Case{ERROR_PATH_NOT_FOUND, 3},
                   Case{ERROR_ACCESS_DENIED, 5}, Case{ERROR_SHARING_VIOLATION, 32},
                   Case{ERROR_LOCK_VIOLATION, 33}, Case{ERROR_DISK_FULL, 39},
                   Case{ERROR_HANDLE_DISK_FULL, 39}, Case{ERROR_NOT_READY, 83},
                   Case{ERROR_CRC, 83}, Case{ERROR_INVALID_PARAMETER, dos_err::general_failure}}) {
        EXPECT_EQ(windows_errors().dos_error(c.windows), c.dos) << c.windows;
    }
    // Device errors are the kind that goes to the critical-error handler; a sharing violation goes
    // back to the caller as an ordinary failed call.
    EXPECT_TRUE(windows_errors().is_device_error(ERROR_SECTOR_NOT_FOUND));
    EXPECT_FALSE(windows_errors().is_device_error(ERROR_SHARING_VIOLATION));
}

}  // namespace
}  // namespace relevel
