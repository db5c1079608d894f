// The DOS program in DOSBox beside the Linux build, case by case on the same fixture:
// the resulting ALLUSERS.DAT byte for byte, the 80x25 cells of the final screen
// (characters and attributes), the cursor and the exit status must be the same. DOSBox
// runs headless (SDL's dummy drivers) under timeout, its commands in a batch file that
// the [autoexec] of its configuration calls; SCRDUMP.EXE writes the screen after relevel
// has ended, and KEYSTUFF.EXE types answers into the BIOS keyboard buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_support.h"
#include "pty_terminal.h"
#include "charset/cp437.h"
#include "wcdata/layouts.h"

namespace relevel::e2e {
namespace {

const fs::path dos_dir{RELEVEL_DOS_DIR};
// DOSBox-X, the second emulator: the npm package `emulators` run by node.
const fs::path node_modules{RELEVEL_NODE_MODULES};
const fs::path dosbox_x_runner{DOSBOX_X_RUNNER};

// Why DOSBox-X cannot run here; empty when it can.
std::string dosbox_x_missing() {
    if (node_modules.empty() || !fs::exists(node_modules / "emulators" / "package.json"))
        return "no npm package emulators under '" + node_modules.string() +
               "' (scripts/ensure-deps.sh dos-test installs it)";
    return {};
}

constexpr int cells = 80 * 25;
// SCRDUMP.EXE's file before the errorlevel: the cells, the cursor and the mode, four
// vectors, the BIOS rows, the keys waiting and what is left below row 25.
constexpr std::size_t dump_size = 4000 + 3 + 16 + 3;

// The screen as the tests compare it: a character and an attribute for each cell, and
// the cursor (1-based).
struct TextScreen {
    std::vector<uint8_t> chars = std::vector<uint8_t>(cells, ' ');
    std::vector<uint8_t> attributes = std::vector<uint8_t>(cells, 0x07);
    int cursor_row = 0;
    int cursor_column = 0;
};

struct DosRun {
    TextScreen screen;
    int video_mode = -1;
    int bios_rows = 0;     // of the text mode, as the BIOS keeps them (EGA and later)
    int keys_waiting = 0;  // in the BIOS keyboard buffer after the run
    int cells_below = 0;   // not blank, in the rows below row 25 of a taller mode
    std::string errorlevel;
    Bytes vectors_before;
    Bytes vectors_after;
};

// The PC colour of an ANSI palette index (ansi_colour the other way).
int pc_colour(int ansi) {
    for (int pc = 0; pc < 16; ++pc)
        if (ansi_colour(pc) == ansi) return pc;
    return -1;
}

TextScreen screen_of(const PtyTerminal& t) {
    TextScreen s;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell c = t.cell(row, column);
            const int i = (row - 1) * 80 + (column - 1);
            s.chars[i] = c.ch == U' ' ? uint8_t{' '} : unicode_to_cp437(c.ch).value_or('?');
            const int fg = c.foreground < 0 ? 7 : pc_colour(c.foreground);
            const int bg = c.background < 0 ? 0 : pc_colour(c.background);
            s.attributes[i] = static_cast<uint8_t>((fg & 15) | (bg & 7) << 4 | (c.blink ? 0x80 : 0));
        }
    }
    s.cursor_row = t.cursor_row();
    s.cursor_column = t.cursor_column();
    return s;
}

// The rows of the two screens that differ, both ways, for a failure message.
std::string differences(const TextScreen& linux_screen, const TextScreen& dos_screen) {
    std::ostringstream out;
    auto row_of = [](const TextScreen& s, int row) {
        std::string text;
        for (int c = 0; c < 80; ++c) text += cp437_text_to_utf8(std::string(1, static_cast<char>(s.chars[row * 80 + c])));
        return text;
    };
    auto attrs_of = [](const TextScreen& s, int row) {
        std::string text;
        static const char* hex = "0123456789ABCDEF";
        for (int c = 0; c < 80; ++c) {
            const uint8_t a = s.attributes[row * 80 + c];
            text += hex[a >> 4];
            text += hex[a & 15];
        }
        return text;
    };
    for (int row = 0; row < 25; ++row) {
        const bool same =
            std::equal(linux_screen.chars.begin() + row * 80, linux_screen.chars.begin() + row * 80 + 80,
                       dos_screen.chars.begin() + row * 80) &&
            std::equal(linux_screen.attributes.begin() + row * 80,
                       linux_screen.attributes.begin() + row * 80 + 80,
                       dos_screen.attributes.begin() + row * 80);
        if (same) continue;
        out << "row " << row + 1 << "\n  linux " << row_of(linux_screen, row) << "\n  dos   "
            << row_of(dos_screen, row) << "\n  linux " << attrs_of(linux_screen, row)
            << "\n  dos   " << attrs_of(dos_screen, row) << "\n";
    }
    return out.str();
}

bool same_cells(const TextScreen& a, const TextScreen& b) {
    return a.chars == b.chars && a.attributes == b.attributes;
}

// How the answers reach relevel. nul: DOS's NUL device, which gives zero bytes for ever
// and never the end; the Linux build reads a file of 8 KiB of zero bytes instead, which
// ends after more than the longest line the DOS program takes from a file.
enum class Input { redirected, keyboard, nul };

struct DosCase {
    const char* name;
    // Lays out the fixture under the folder of drive C: (the BBS in C:\WC30).
    std::function<void(const fs::path& drive)> make;
    std::string answers;  // CP437 bytes, CR LF line ends
    Input input = Input::redirected;
    const char* machine = "svga_s3";
    int status = 0;           // the exit status and errorlevel both builds end with
    bool drop_root = false;   // both run as nobody when the tests run as root
    std::string setup = "";   // DOS commands run before RELEVEL (VIDMODE.COM, BREAKAT.COM)
    int bios_rows = 25;       // of the text mode after the run, on an EGA or later
    bool dosbox_x = false;    // in DOSBox-X instead of DOSBox
};

// The case in DOSBox-X.
DosCase in_dosbox_x(DosCase c) {
    c.dosbox_x = true;
    return c;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A sample BBS in drive/WC30, made by sample-bbs with args.
void sample(const fs::path& drive, std::vector<std::string> args = {}) {
    args.push_back((drive / "WC30").string());
    const ToolResult r = run_tool(sample_bbs_binary, args);
    ASSERT_EQ(r.status, 0) << r.err;
}

std::function<void(const fs::path&)> sample_with(std::vector<std::string> args,
                                                 std::function<void(const fs::path&)> then = {}) {
    return [args, then](const fs::path& drive) {
        sample(drive, args);
        if (then) then(drive / "WC30");
    };
}

// Every ALLUSERS.DAT below drive, by its path from there.
std::map<fs::path, Bytes> user_files(const fs::path& drive) {
    std::map<fs::path, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(drive))
        if (e.path().filename() == "ALLUSERS.DAT")
            files[fs::relative(e.path(), drive)] = fakes::read_file(e.path());
    return files;
}

// Lets nobody reach and change what is below dir, for a run as nobody.
void give_to_nobody(const fs::path& dir) {
    const std::string command = "chown -R nobody " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Runs DOSBox headless on `batch`, written to drive as RUN.BAT, with drive as C:; its
// configuration and home in home. As nobody, when the tests run as root and as_nobody.
ToolResult run_dosbox(const fs::path& home, const fs::path& drive, const std::string& batch,
                      const std::string& machine, const std::string& cycles, bool as_nobody,
                      const std::string& image_mount = {}) {
    write_bytes(drive / "RUN.BAT", batch);
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    const fs::path conf = home / "dosbox.conf";
    std::ofstream(conf) << "[sdl]\noutput=surface\n[dosbox]\nmachine=" << machine
                        << "\n[cpu]\ncycles=" << cycles
                        << "\n[mixer]\nnosound=true\n[autoexec]\nmount c \"" << drive.string()
                        << "\"\n" << (image_mount.empty() ? "" : image_mount + "\n")
                        << "c:\ncall C:\\RUN.BAT\nexit\n";
    std::vector<std::string> args;
    if (as_nobody && geteuid() == 0) {
        give_to_nobody(drive);
        args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    // DOSBox ignores SIGTERM: timeout kills it a little later.
    for (const char* a : {"timeout", "-k", "5", "240", "dosbox", "-conf"}) args.push_back(a);
    args.push_back(conf.string());
    args.push_back("-exit");
    return run_tool("/usr/bin/env", args, home, {},
                    {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home.string()});
}

// Where the BBS lies in DOSBox: the folder mounted as C:, or a disk image that
// imgmount mounts as another drive (in DOSBox-X from RUN.BAT, the image on C:).
struct BbsDrive {
    std::string image_mount;  // the imgmount command; empty: the BBS is on C:
    char letter = 'C';
};

// Runs DOSBox-X on `batch`, written to drive as RUN.BAT, with drive as C: (its files
// copied into the emulator and back once the batch file has ended), on an emulated
// `cputype`. A run in which the emulator itself crashed (status 3: a WebAssembly trap of
// this DOSBox-X build, met now and then after a 386 program) wrote nothing back and is
// made again, twice at most; what each crash printed stays in the result.
ToolResult run_dosbox_x(const fs::path& home, const fs::path& drive, const std::string& batch,
                        const std::string& machine, const std::string& cputype) {
    write_bytes(drive / "RUN.BAT", batch);
    fs::create_directories(home);
    std::vector<std::string> args = {"timeout", "-k", "5", "240", "node",
                                     dosbox_x_runner.string(), node_modules.string(),
                                     drive.string(), machine, cputype, "200"};
    std::string crashes;
    for (int attempt = 1;; ++attempt) {
        ToolResult r = run_tool("/usr/bin/env", args, home, {}, {"HOME=" + home.string()});
        if (r.status != 3 || attempt == 3) {
            r.err = crashes + r.err;
            return r;
        }
        const std::size_t at = r.err.rfind("dosbox_x_run:");
        crashes += "attempt " + std::to_string(attempt) + ": " +
                   r.err.substr(at == std::string::npos ? 0 : at, 200) + "\n";
    }
}

// The runs of both builds on one case, the test's temporary folder around them.
class DosRunner {
protected:
    // relevel of the Linux build on its copy of the fixture.
    TextScreen run_linux(const fs::path& drive, const DosCase& c, int& status) {
        RunOptions o;
        o.cwd = drive / "WC30";
        o.stderr_path = tmp.path() / "linux-stderr";
        o.drop_root = c.drop_root;
        if (c.input != Input::keyboard) {
            o.stdin_path = tmp.path() / "linux-answers";
            write_bytes(o.stdin_path, c.input == Input::nul ? std::string(8192, '\0') : c.answers);
        }
        PtyTerminal t(relevel_binary, o);
        if (c.input == Input::keyboard) {
            // Each answer typed once its prompt shows.
            std::istringstream lines(c.answers);
            std::string line;
            const char* prompts[] = {"Old security level to change: ",
                                     " New name for security level: "};
            int n = 0;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                EXPECT_TRUE(t.wait_for_text(n == 0 ? 10 : 12, prompts[n < 2 ? n : 1], 20)) << t.dump();
                // A Ctrl-C ends the run; nothing after it is typed.
                if (line.find('\x03') != std::string::npos) {
                    t.type(line);
                    break;
                }
                t.type(line + "\r");
                ++n;
            }
        }
        const std::optional<int> exit = t.wait_exit(std::chrono::seconds(120));
        EXPECT_TRUE(exit.has_value()) << t.dump();
        status = exit.value_or(-1);
        return screen_of(t);
    }

    // RELEVEL.EXE in DOSBox on its copy of the fixture.
    DosRun run_dos(const fs::path& drive, const DosCase& c, const char* cycles = "max",
                   const BbsDrive& bbs = {}) {
        for (const char* program :
             {"RELEVEL.EXE", "SCRDUMP.EXE", "KEYSTUFF.EXE", "VIDMODE.COM", "BREAKAT.COM"})
            fs::copy_file(dos_dir / program, drive / program);
        std::string batch = "@echo off\r\nC:\\SCRDUMP.EXE C:\\BEFORE.DMP -\r\n" + c.setup;
        if (c.dosbox_x && !bbs.image_mount.empty()) batch += bbs.image_mount + "\r\n";
        if (bbs.letter != 'C') batch += std::string(1, bbs.letter) + ":\r\n";
        batch += "cd \\WC30\r\n";
        if (c.input == Input::nul) {
            batch += "C:\\RELEVEL.EXE <NUL\r\n";
        } else if (c.input == Input::keyboard) {
            std::string keys;
            for (char ch : c.answers) {
                if (ch == '\r') {
                    keys += '~';
                } else if (ch > 0 && ch < ' ') {
                    keys += '^';
                    keys += static_cast<char>('@' + ch);
                } else if (ch != '\n') {
                    keys += ch;
                }
            }
            batch += "C:\\KEYSTUFF.EXE " + keys + "\r\nC:\\RELEVEL.EXE\r\n";
        } else {
            write_bytes(drive / "ANSWERS.TXT", c.answers);
            batch += "C:\\RELEVEL.EXE <C:\\ANSWERS.TXT\r\n";
        }
        // The errorlevel, told apart by the branches it takes.
        batch +=
            "if errorlevel 131 goto other\r\nif errorlevel 130 goto l130\r\n"
            "if errorlevel 3 goto other\r\nif errorlevel 2 goto l2\r\nif errorlevel 1 goto l1\r\n"
            "C:\\SCRDUMP.EXE C:\\AFTER.DMP 0\r\ngoto done\r\n"
            ":l1\r\nC:\\SCRDUMP.EXE C:\\AFTER.DMP 1\r\ngoto done\r\n"
            ":l2\r\nC:\\SCRDUMP.EXE C:\\AFTER.DMP 2\r\ngoto done\r\n"
            ":l130\r\nC:\\SCRDUMP.EXE C:\\AFTER.DMP 130\r\ngoto done\r\n"
            ":other\r\nC:\\SCRDUMP.EXE C:\\AFTER.DMP other\r\n:done\r\n";
        const ToolResult r =
            c.dosbox_x ? run_dosbox_x(tmp.path() / "home", drive, batch, c.machine, "386")
                       : run_dosbox(tmp.path() / "home", drive, batch, c.machine, cycles,
                                    c.drop_root, bbs.image_mount);
        EXPECT_EQ(r.status, 0) << (c.dosbox_x ? "DOSBox-X: " : "DOSBox: ") << r.out << r.err;

        DosRun run;
        const Bytes after = fakes::read_file(drive / "AFTER.DMP");
        const Bytes before = fakes::read_file(drive / "BEFORE.DMP");
        EXPECT_GE(after.size(), dump_size) << "no screen dump";
        EXPECT_GE(before.size(), dump_size) << "no dump before the run";
        if (after.size() < dump_size || before.size() < dump_size) return run;
        for (int i = 0; i < cells; ++i) {
            run.screen.chars[i] = after[2 * i];
            run.screen.attributes[i] = after[2 * i + 1];
        }
        run.screen.cursor_row = after[4000] + 1;
        run.screen.cursor_column = after[4001] + 1;
        run.video_mode = after[4002];
        run.vectors_after.assign(after.begin() + 4003, after.begin() + 4019);
        run.vectors_before.assign(before.begin() + 4003, before.begin() + 4019);
        run.bios_rows = after[4019] + 1;
        run.keys_waiting = after[4020];
        run.cells_below = after[4021];
        run.errorlevel.assign(after.begin() + dump_size, after.end());
        return run;
    }

    TempDir tmp;
};

class DosBoxRun : public ::testing::TestWithParam<DosCase>, protected DosRunner {};

TEST_P(DosBoxRun, MatchesTheLinuxBuild) {
    const DosCase& c = GetParam();
    if (c.dosbox_x && !dosbox_x_missing().empty()) GTEST_SKIP() << dosbox_x_missing();
    const fs::path linux_drive = tmp.path() / "linux" / "C";
    const fs::path dos_drive = tmp.path() / "dos" / "C";
    fs::create_directories(linux_drive);
    fs::create_directories(dos_drive);
    ASSERT_NO_FATAL_FAILURE(c.make(linux_drive));
    ASSERT_NO_FATAL_FAILURE(c.make(dos_drive));
    const std::map<fs::path, Bytes> original = user_files(linux_drive);

    int linux_status = -1;
    const TextScreen linux_screen = run_linux(linux_drive, c, linux_status);
    const DosRun dos = run_dos(dos_drive, c);

    EXPECT_EQ(linux_status, c.status);
    EXPECT_EQ(dos.errorlevel, std::to_string(c.status));
    EXPECT_TRUE(same_cells(linux_screen, dos.screen)) << differences(linux_screen, dos.screen);
    EXPECT_EQ(dos.screen.cursor_row, linux_screen.cursor_row);
    EXPECT_EQ(dos.screen.cursor_column, linux_screen.cursor_column);
    EXPECT_EQ(dos.video_mode, std::string(c.machine) == "hercules" ? 7 : 3);
    if (std::string(c.machine) == "svga_s3") {
        EXPECT_EQ(dos.bios_rows, c.bios_rows);
        EXPECT_EQ(dos.cells_below, 0) << "the rows below the screen are not blank";
    }
    // Every vector relevel took over is back as it was.
    EXPECT_EQ(dos.vectors_after, dos.vectors_before);
    const std::map<fs::path, Bytes> linux_files = user_files(linux_drive);
    const std::map<fs::path, Bytes> dos_files = user_files(dos_drive);
    EXPECT_TRUE(linux_files == dos_files) << "an ALLUSERS.DAT differs from the Linux build's";
    if (c.status != 0) {
        EXPECT_TRUE(dos_files == original) << "a run that ended early changed a file";
    }
}

void remove_file(const fs::path& bbs, const char* name) { fs::remove(bbs / name); }

// A sample BBS whose MAKEWILD.DAT names user_dir, its user file copied into each host
// folder of the drive given, and none left in the BBS folder.
std::function<void(const fs::path&)> users_in(std::string user_dir, std::vector<std::string> folders) {
    return [user_dir, folders](const fs::path& drive) {
        sample(drive, {"--users", "30", "--user-dir", user_dir});
        fs::path made;
        for (const auto& e : fs::recursive_directory_iterator(drive / "WC30"))
            if (e.path().filename() == "ALLUSERS.DAT") made = e.path();
        ASSERT_FALSE(made.empty());
        for (const std::string& folder : folders) {
            fs::create_directories(drive / folder);
            fs::copy_file(made, drive / folder / "ALLUSERS.DAT");
        }
        fs::remove(made);
    };
}

// MAKEWILD.DAT with the length byte of the user-file directory 0.
void empty_directory_field(const fs::path& bbs) {
    Bytes makewild = fakes::read_file(bbs / "MAKEWILD.DAT");
    makewild[makewild_layout::user_dir_offset] = 0;
    fakes::write_file(bbs, "MAKEWILD.DAT", makewild);
}

// A level of SECLEVEL.DAT with a space in its name: its first record's.
void level_with_a_space(const fs::path& bbs) {
    Bytes seclevel = fakes::read_file(bbs / "SECLEVEL.DAT");
    fakes::put_counted(seclevel, seclevel_layout::name_offset, seclevel_layout::name_width,
                       "NEW LEVEL");
    fakes::write_file(bbs, "SECLEVEL.DAT", seclevel);
}

void read_only_user_file(const fs::path& bbs) {
    fs::permissions(bbs / "ALLUSERS.DAT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

const std::string donor_patron = "DONOR\r\nPATRON\r\n";
// Batch lines that fill a 50-row screen with text down to its last rows.
const std::string lines_below_row_25 = [] {
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += "echo the screen before relevel\r\n";
    return lines;
}();

const DosCase cases[] = {
    {"TitleScreenAndAWholeConversion", sample_with({"--users", "300"}), donor_patron},
    {"AWholeConversionTypedAtTheKeyboard", sample_with({"--users", "300"}), donor_patron,
     Input::keyboard},
    {"MonochromeAdapter", sample_with({"--users", "300"}), donor_patron, Input::redirected,
     "hercules"},
    {"EmptyOldName", sample_with({"--users", "3"}), "\r\n", Input::redirected, "svga_s3", 1},
    {"OldNameTooLongThenEmpty", sample_with({"--users", "3"}), "ABCDEFGHIJK\r\n\r\n",
     Input::redirected, "svga_s3", 1},
    {"OldNameStillValid", sample_with({"--users", "3"}), "PATRON\r\n", Input::redirected,
     "svga_s3", 1},
    {"OldNameWithASpaceThenEmpty", sample_with({"--users", "3"}), "DO NOR\r\n\r\n",
     Input::redirected, "svga_s3", 1},
    {"NewNameNotValid", sample_with({"--users", "3"}), "DONOR\r\nNOSUCH\r\n", Input::redirected,
     "svga_s3", 1},
    {"NewNameEmpty", sample_with({"--users", "3"}), "DONOR\r\n\r\n", Input::redirected,
     "svga_s3", 1},
    {"NewNameWithASpaceThenEmpty", sample_with({"--users", "3"}, level_with_a_space),
     "DONOR\r\nnew level\r\n\r\n", Input::redirected, "svga_s3", 1},
    {"CtrlCAtTheKeyboard", sample_with({"--users", "3"}), "\x03\r\n", Input::keyboard,
     "svga_s3", 130},
    {"InputThatEndsEarly", sample_with({"--users", "3"}), "DONOR\r\n", Input::redirected,
     "svga_s3", 1},
    {"NoMakewild", sample_with({"--users", "3"}, [](const fs::path& b) { remove_file(b, "MAKEWILD.DAT"); }),
     donor_patron, Input::redirected, "svga_s3", 1},
    {"NoSeclevel", sample_with({"--users", "3"}, [](const fs::path& b) { remove_file(b, "SECLEVEL.DAT"); }),
     donor_patron, Input::redirected, "svga_s3", 1},
    {"NoAllusers", sample_with({"--users", "3"}, [](const fs::path& b) { remove_file(b, "ALLUSERS.DAT"); }),
     donor_patron, Input::redirected, "svga_s3", 1},
    {"EmptyDirectoryField", sample_with({"--users", "3"}, empty_directory_field), donor_patron,
     Input::redirected, "svga_s3", 1},
    {"ReadOnlyUserFile", sample_with({"--users", "30"}, read_only_user_file), donor_patron,
     Input::redirected, "svga_s3", 2, true},
    {"ThirtyTwoThousandSevenHundredSixtySevenRecords",
     sample_with({"--users", "32767", "--record-length", "135"}), donor_patron},
    {"RecordsOf32767Bytes", sample_with({"--users", "4", "--record-length", "32767"}),
     donor_patron},
    // Folders named longer than 8.3 or with a space: DOS opens the folder of the name it
    // makes (cut to 8.3, spaces dropped), never one under the long name.
    {"AFolderCutTo8Dot3", users_in("C:\\WILDCAT30\\", {"WILDCAT3", "WILDCAT30"}), donor_patron},
    {"AFolderLongerThan8", users_in("C:\\WILDCAT30\\", {"WILDCAT30"}), donor_patron,
     Input::redirected, "svga_s3", 1},
    {"AnExtensionLongerThan3", users_in("C:\\WC30.DATA\\", {"WC30.DAT", "WC30.DATA"}), donor_patron},
    {"AFolderWithAnInnerSpace", users_in("C:\\WC 30\\", {"WC 30"}), donor_patron,
     Input::redirected, "svga_s3", 1},
    {"AnInnerSpaceDropped", users_in("C:\\U SR\\", {"USR", "U SR"}), donor_patron},
    // NUL never ends: the line that goes on past what is taken ends the input.
    {"InputFromNul", sample_with({"--users", "3"}), "", Input::nul, "svga_s3", 1},
    // A display not in an 80-column text mode is put in mode 3 first; one of 50 rows is kept.
    {"FromFortyColumns", sample_with({"--users", "30"}), donor_patron, Input::redirected,
     "svga_s3", 0, false, "C:\\VIDMODE.COM 1\r\n"},
    {"FromCgaGraphics", sample_with({"--users", "30"}), donor_patron, Input::redirected,
     "svga_s3", 0, false, "C:\\VIDMODE.COM 4\r\n"},
    {"FromVgaGraphics", sample_with({"--users", "30"}), donor_patron, Input::redirected,
     "svga_s3", 0, false, "C:\\VIDMODE.COM 19\r\n"},
    {"InFiftyRows", sample_with({"--users", "30"}), donor_patron, Input::redirected, "svga_s3", 0,
     false, "C:\\VIDMODE.COM L\r\n" + lines_below_row_25, 50},
    {"FromFortyColumnsOnACga", sample_with({"--users", "30"}), donor_patron, Input::redirected,
     "cga", 0, false, "C:\\VIDMODE.COM 1\r\n"},
};

// The records of two copies of ALLUSERS.DAT that differ.
std::size_t records_changed(const Bytes& before, const Bytes& after) {
    namespace al = allusers_layout;
    if (before.size() != after.size() || before.size() < al::header_length) return SIZE_MAX;
    const std::size_t r = before[al::record_length_offset] | before[al::record_length_offset + 1] << 8;
    std::size_t changed = 0;
    for (std::size_t at = r; at + r <= before.size(); at += r)
        if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(at),
                        before.begin() + static_cast<std::ptrdiff_t>(at + r),
                        after.begin() + static_cast<std::ptrdiff_t>(at)))
            ++changed;
    return changed;
}

std::string row_of(const TextScreen& s, int row) {
    return std::string(s.chars.begin() + (row - 1) * 80, s.chars.begin() + row * 80);
}

// The BBS on a FAT disk image that DOSBox mounts with imgmount, made with mkfs.fat and
// mtools: a 1.44 MB floppy (FAT12, clusters of one 512-byte sector) or a hard disk of one
// FAT16 partition (clusters of 2 KiB). The emulator's FAT driver may drop a write it
// reports done (after a move to the end of a file whose length is whole clusters): a
// record counted as modified must be on the image. ALLUSERS.DAT there must hold the
// Linux build's bytes, and the summary must count the records that changed. DOSBox-X
// runs the cases on a cluster boundary too, its own FAT driver on the same images.
struct ImageCase {
    const char* name;
    bool floppy;
    int users;
    int record_length;
    bool on_cluster_boundary;  // the file's length is a whole number of clusters
    bool dosbox_x = false;     // in DOSBox-X, the image on drive C:, instead of DOSBox
};

const ImageCase image_cases[] = {
    {"FloppyRecordsOf1024", true, 300, 1024, true},
    {"FloppyRecordsOf135OnAClusterBoundary", true, 511, 135, true},
    {"FloppyRecordsOf135OffAClusterBoundary", true, 300, 135, false},
    {"HardDiskRecordsOf1024OnAClusterBoundary", false, 299, 1024, true},
    {"HardDiskRecordsOf1024OffAClusterBoundary", false, 300, 1024, false},
    {"HardDiskRecordsOf135OnAClusterBoundary", false, 2047, 135, true},
    {"HardDiskRecordsOf135OffAClusterBoundary", false, 2046, 135, false},
};

// The hard disk's geometry: 65 cylinders of 16 heads and 63 sectors, the partition from
// sector 63 to the end.
constexpr int disk_cylinders = 65;
constexpr int disk_sectors = disk_cylinders * 16 * 63;
constexpr int partition_start = 63;

// mkfs.fat (in sbin, which a user's PATH may leave out) or an mtools command on the
// drives of the configuration rc.
ToolResult disk_tool(const fs::path& rc, std::vector<std::string> args) {
    args.insert(args.begin(), {"PATH=/usr/sbin:/sbin:/usr/bin:/bin", "MTOOLSRC=" + rc.string(),
                               "MTOOLS_SKIP_CHECK=1"});
    return run_tool("/usr/bin/env", args);
}

// Makes the image with the files of bbs/WC30 in its \WC30; rc gets mtools' drive X: on
// its file system, where gets the drive DOSBox mounts it as, the image named there as
// mount_path.
void make_image(const ImageCase& c, const fs::path& image, const fs::path& rc,
                const fs::path& bbs, const std::string& mount_path, BbsDrive& where) {
    const std::string quoted = "\"" + image.string() + "\"";
    if (c.floppy) {
        const ToolResult r = disk_tool(rc, {"mkfs.fat", "-C", image.string(), "1440"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::ofstream(rc) << "drive x: file=" << quoted << "\n";
        where = {"imgmount a " + mount_path + " -t floppy", 'A'};
    } else {
        std::ofstream(image, std::ios::binary).close();
        fs::resize_file(image, std::uintmax_t{disk_sectors} * 512);
        const fs::path table_rc = rc.string() + ".table";
        std::ofstream(table_rc) << "drive p: file=" << quoted << " partition=1 cylinders="
                                << disk_cylinders << " heads=16 sectors=63 mformat_only\n";
        for (std::vector<std::string> args :
             {std::vector<std::string>{"mpartition", "-I", "p:"},
              {"mpartition", "-c", "-b", std::to_string(partition_start), "-l",
               std::to_string(disk_sectors - partition_start), "p:"},
              {"mkfs.fat", "-F", "16", "-s", "4", "-h", std::to_string(partition_start),
               "--offset", std::to_string(partition_start), image.string(),
               std::to_string((disk_sectors - partition_start) / 2)}}) {
            const ToolResult r = disk_tool(table_rc, args);
            ASSERT_EQ(r.status, 0) << args[0] << ": " << r.out << r.err;
        }
        std::ofstream(rc) << "drive x: file=" << quoted << " offset=" << partition_start * 512
                          << "\n";
        where = {"imgmount d " + mount_path + " -size 512,63,16," +
                     std::to_string(disk_cylinders) + " -t hdd -fs fat",
                 'D'};
    }
    ToolResult r = disk_tool(rc, {"mmd", "x:/WC30"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> copy = {"mcopy"};
    for (const char* name : {"MAKEWILD.DAT", "SECLEVEL.DAT", "ALLUSERS.DAT"})
        copy.push_back((bbs / "WC30" / name).string());
    copy.push_back("x:/WC30/");
    r = disk_tool(rc, copy);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

class DosBoxImageRun : public ::testing::TestWithParam<ImageCase>, protected DosRunner {};

TEST_P(DosBoxImageRun, CountsOnlyWhatLandedOnTheImage) {
    const ImageCase& ic = GetParam();
    if (ic.dosbox_x && !dosbox_x_missing().empty()) GTEST_SKIP() << dosbox_x_missing();
    const int cluster = ic.floppy ? 512 : 2048;
    ASSERT_EQ((ic.users + 1) * ic.record_length % cluster == 0, ic.on_cluster_boundary);
    DosCase c{ic.name,
              sample_with({"--users", std::to_string(ic.users), "--record-length",
                           std::to_string(ic.record_length), "--user-dir", "\\WC30\\"}),
              donor_patron};
    c.dosbox_x = ic.dosbox_x;
    const fs::path linux_drive = tmp.path() / "linux" / "C";
    const fs::path dos_drive = tmp.path() / "dos" / "C";
    const fs::path bbs = tmp.path() / "bbs";
    for (const fs::path& d : {linux_drive, dos_drive, bbs}) fs::create_directories(d);
    ASSERT_NO_FATAL_FAILURE(c.make(linux_drive));
    ASSERT_NO_FATAL_FAILURE(c.make(bbs));
    const Bytes original = fakes::read_file(linux_drive / "WC30" / "ALLUSERS.DAT");
    // DOSBox-X mounts an image from one of its drives: the image goes in with drive C:'s
    // files and comes back with them.
    const fs::path image = ic.dosbox_x ? dos_drive / "DISK.IMG" : tmp.path() / "disk.img";
    const fs::path rc = tmp.path() / "mtoolsrc";
    BbsDrive where;
    ASSERT_NO_FATAL_FAILURE(make_image(ic, image, rc, bbs,
                                       ic.dosbox_x ? "C:\\DISK.IMG" : "\"" + image.string() + "\"",
                                       where));

    int linux_status = -1;
    const TextScreen linux_screen = run_linux(linux_drive, c, linux_status);
    const DosRun dos = run_dos(dos_drive, c, "max", where);
    const fs::path dos_file_path = tmp.path() / "ALLUSERS.DAT";
    const ToolResult r = disk_tool(rc, {"mcopy", "-o", "x:/WC30/ALLUSERS.DAT", dos_file_path.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    EXPECT_EQ(linux_status, 0);
    EXPECT_EQ(dos.errorlevel, "0");
    EXPECT_TRUE(same_cells(linux_screen, dos.screen)) << differences(linux_screen, dos.screen);
    const Bytes linux_file = fakes::read_file(linux_drive / "WC30" / "ALLUSERS.DAT");
    const Bytes dos_file = fakes::read_file(dos_file_path);
    EXPECT_TRUE(linux_file == dos_file) << "ALLUSERS.DAT on the image differs from the Linux build's";
    ASSERT_EQ(dos_file.size(), original.size());
    const std::size_t changed = records_changed(original, dos_file);
    // Row 18 without the frame's sides.
    std::string summary = row_of(dos.screen, 18);
    const char* frame_and_space = "\xBA ";
    summary.erase(0, summary.find_first_not_of(frame_and_space));
    summary.erase(summary.find_last_not_of(frame_and_space) + 1);
    EXPECT_GT(changed, 0u);
    EXPECT_EQ(summary, std::to_string(changed) + " user records modified.");
}

// The cases on a cluster boundary, where DOSBox's FAT driver lost writes, in DOSBox-X.
ImageCase image_in_dosbox_x(std::string_view name) {
    for (ImageCase c : image_cases)
        if (name == c.name) {
            c.dosbox_x = true;
            return c;
        }
    std::abort();  // a case of that name is in the table
}
const ImageCase dosbox_x_image_cases[] = {
    image_in_dosbox_x("FloppyRecordsOf135OnAClusterBoundary"),
    image_in_dosbox_x("FloppyRecordsOf1024"),
    image_in_dosbox_x("HardDiskRecordsOf1024OnAClusterBoundary"),
    image_in_dosbox_x("HardDiskRecordsOf135OnAClusterBoundary"),
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

std::string image_case_name(const ::testing::TestParamInfo<ImageCase>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Images, DosBoxImageRun, ::testing::ValuesIn(image_cases), image_case_name);
INSTANTIATE_TEST_SUITE_P(DosBoxXImages, DosBoxImageRun, ::testing::ValuesIn(dosbox_x_image_cases),
                         image_case_name);

// A Ctrl-C or a Ctrl-Break (BREAKAT.COM) at a set point of the run: in the middle of the
// pass, the run ends at the next record, and the screen's count, in the summary's rows, is
// the records that changed in the file; during a long or endless line from a file, the run
// ends at once and no later line is taken as an answer. Either way errorlevel 130, every
// vector back, and nothing left in the BIOS keyboard buffer (a Ctrl-Break's 0000h word).
class DosBoxBreak : public DosBoxRun {};

TEST_P(DosBoxBreak, EndsTheRunAtOnce) {
    const DosCase& c = GetParam();
    const fs::path drive = tmp.path() / "dos" / "C";
    fs::create_directories(drive);
    ASSERT_NO_FATAL_FAILURE(c.make(drive));
    const Bytes original = fakes::read_file(drive / "WC30" / "ALLUSERS.DAT");
    const DosRun dos = run_dos(drive, c);
    EXPECT_EQ(dos.errorlevel, "130");
    EXPECT_EQ(dos.vectors_after, dos.vectors_before);
    EXPECT_EQ(dos.keys_waiting, 0);
    const std::size_t changed =
        records_changed(original, fakes::read_file(drive / "WC30" / "ALLUSERS.DAT"));
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += row_of(dos.screen, row) + "\n";
    if (c.status == 0) {
        // At the fifth rewrite.
        EXPECT_EQ(changed, 5u);
        EXPECT_NE(row_of(dos.screen, 18).find(" " + std::to_string(changed) +
                                               " user records modified before the run was interrupted."),
                  std::string::npos)
            << screen;
        EXPECT_NE(row_of(dos.screen, 20).find(
                      "Run RELEVEL again with the same answers, then you MUST run WCREPAIR"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(dos.screen.attributes[(18 - 1) * 80 + 39], 0x1E);  // 15 on 0, mapped
    } else {
        EXPECT_EQ(changed, 0u);
        EXPECT_EQ(screen.find("DONOR"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Converting"), std::string::npos) << screen;
    }
}

// 3000 zero bytes before the answers: a line longer than any taken, but not endless.
const std::string long_line_then_answers = std::string(3000, '\0') + "\r\n" + donor_patron;

// status 0: the break falls in the pass; 130: before it.
const DosCase break_cases[] = {
    {"CtrlCInThePass", sample_with({"--users", "300"}), donor_patron, Input::redirected, "svga_s3",
     0, false, "C:\\BREAKAT.COM W5C\r\n"},
    {"CtrlBreakInThePass", sample_with({"--users", "300"}), donor_patron, Input::redirected,
     "svga_s3", 0, false, "C:\\BREAKAT.COM W5B\r\n"},
    {"CtrlCInALongLine", sample_with({"--users", "30"}), long_line_then_answers,
     Input::redirected, "svga_s3", 130, false, "C:\\BREAKAT.COM R10C\r\n"},
    {"CtrlBreakInALongLine", sample_with({"--users", "30"}), long_line_then_answers,
     Input::redirected, "svga_s3", 130, false, "C:\\BREAKAT.COM R10B\r\n"},
    {"CtrlCFromNul", sample_with({"--users", "30"}), "", Input::nul, "svga_s3", 130, false,
     "C:\\BREAKAT.COM R10C\r\n"},
};

// The second emulator on a few roads: a whole conversion, typed answers, the monochrome
// adapter, a graphics mode, an endless input, many records.
DosCase in_dosbox_x(std::string_view name) {
    for (const DosCase& c : cases)
        if (name == c.name) return in_dosbox_x(c);
    std::abort();  // a case of that name is in the table
}
const DosCase dosbox_x_cases[] = {
    in_dosbox_x("TitleScreenAndAWholeConversion"), in_dosbox_x("AWholeConversionTypedAtTheKeyboard"),
    in_dosbox_x("MonochromeAdapter"), in_dosbox_x("ThirtyTwoThousandSevenHundredSixtySevenRecords"),
    in_dosbox_x("InputFromNul"), in_dosbox_x("FromCgaGraphics"),
};

// The CPU check, which DOSBox cannot show: on an 8086, an 80186 and a 286 RELEVEL.EXE
// says it needs a 386 and ends with errorlevel 1 before anything else; on a 386 and a 486
// it goes on (here: its version, errorlevel 0).
TEST(DosBoxXCpuCheck, RefusesAProcessorBeforeThe386) {
    if (!dosbox_x_missing().empty()) GTEST_SKIP() << dosbox_x_missing();
    struct Case {
        const char* cputype;
        bool refused;
    };
    const Case cases[] = {{"8086", true}, {"80186", true}, {"286", true}, {"386", false},
                          {"486", false}};
    const ToolResult version = run_tool(relevel_binary, {"--version"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cputype);
        TempDir tmp;
        const fs::path drive = tmp.path() / "C";
        fs::create_directories(drive);
        fs::copy_file(dos_dir / "RELEVEL.EXE", drive / "RELEVEL.EXE");
        const ToolResult r = run_dosbox_x(
            tmp.path() / "home", drive,
            "@echo off\r\nC:\\RELEVEL.EXE -V >C:\\OUT.TXT\r\nif errorlevel 2 goto other\r\n"
            "if errorlevel 1 goto one\r\necho zero>C:\\LEVEL.TXT\r\ngoto done\r\n"
            ":one\r\necho one>C:\\LEVEL.TXT\r\ngoto done\r\n"
            ":other\r\necho other>C:\\LEVEL.TXT\r\n:done\r\n",
            "svga_s3", c.cputype);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const Bytes out = fakes::read_file(drive / "OUT.TXT");
        const Bytes level = fakes::read_file(drive / "LEVEL.TXT");
        if (c.refused) {
            EXPECT_EQ(std::string(out.begin(), out.end()),
                      "RELEVEL needs a 386 or later processor.\r\n");
            EXPECT_EQ(std::string(level.begin(), level.end()), "one\r\n");
        } else {
            std::string expected;
            for (char ch : version.out) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            EXPECT_EQ(std::string(out.begin(), out.end()), expected);
            EXPECT_EQ(std::string(level.begin(), level.end()), "zero\r\n");
        }
    }
}

// The run-time errors of the DOS host (RTERRORS.EXE): a divide error through INT 0, the
// heap exhausted and a failure of the standard library each come back to the step that
// catches them as the run-time error of their number (11, 7, 5), as an end of the run
// and a signal do as theirs; INT 0 is back as it was once the hooked vectors are restored;
// the CPU check at start leaves interrupts enabled.
TEST(DosRunTimeErrors, ReachTheCatchWithTheirNumbers) {
    TempDir tmp;
    const fs::path drive = tmp.path() / "C";
    fs::create_directories(drive);
    fs::copy_file(dos_dir / "RTERRORS.EXE", drive / "RTERRORS.EXE");
    const ToolResult r = run_dosbox(tmp.path() / "home", drive,
                                    "@echo off\r\nC:\\RTERRORS.EXE C:\\ERRORS.TXT\r\n", "svga_s3",
                                    "max", false);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const Bytes line = fakes::read_file(drive / "ERRORS.TXT");
    EXPECT_EQ(std::string(line.begin(), line.end()), "3:11 3:7 3:5 1:42 2:2 restored interrupts-enabled");
}

// WCLEVELS.EXE lists what the Linux build's wclevels lists for the same BBS, with CR LF
// line ends and the user file by its DOS name.
TEST(DosWclevels, ListsWhatTheLinuxBuildLists) {
    TempDir tmp;
    const fs::path drive = tmp.path() / "C";
    fs::create_directories(drive);
    sample(drive, {"--users", "500"});
    fs::copy_file(dos_dir / "WCLEVELS.EXE", drive / "WCLEVELS.EXE");
    const ToolResult linux_run = run_tool(wclevels_binary, {}, drive / "WC30");
    ASSERT_EQ(linux_run.status, 0) << linux_run.err;
    const ToolResult r = run_dosbox(tmp.path() / "home", drive,
                                    "@echo off\r\ncd \\WC30\r\nC:\\WCLEVELS.EXE >C:\\CENSUS.TXT\r\n",
                                    "svga_s3", "max", false);
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    std::string expected;
    std::istringstream lines(linux_run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("User file:", 0) == 0) line = "User file:  C:\\WC30\\ALLUSERS.DAT";
        expected += line + "\r\n";
    }
    const Bytes census = fakes::read_file(drive / "CENSUS.TXT");
    EXPECT_EQ(std::string(census.begin(), census.end()), expected);
}

// The command line of RELEVEL.EXE and WCLEVELS.EXE, read as the hosted builds read
// theirs, before anything is read or drawn: the help (for DOS's own /? too) and the version
// on standard output with errorlevel 0; any other argument named on standard error (the
// screen: COMMAND.COM cannot redirect it) with a pointer to --help and errorlevel 2, in
// the Linux build's words. The help is the DOS program's own: it fits the 23 rows above
// the prompt and names no RELEVEL_DRIVE_ setting, which DOS has no use for.
TEST(DosCommandLine, TakesTheHostedBuildsConventions) {
    enum class Kind { help, version, usage };
    struct Case {
        const char* program;
        std::string args;  // CP437 bytes, as typed
        Kind kind;
    };
    const Case cases[] = {
        {"RELEVEL", "--help", Kind::help},      {"RELEVEL", "-h", Kind::help},
        {"RELEVEL", "/?", Kind::help},          {"RELEVEL", "--help x", Kind::help},
        {"RELEVEL", "--version", Kind::version}, {"RELEVEL", "-V", Kind::version},
        {"RELEVEL", "--bogus", Kind::usage},    {"RELEVEL", "extra", Kind::usage},
        {"RELEVEL", "\x82t\x82", Kind::usage},  {"RELEVEL", "--help=x", Kind::usage},
        {"WCLEVELS", "/?", Kind::help},         {"WCLEVELS", "-V", Kind::version},
        {"WCLEVELS", "-x", Kind::usage},
    };
    TempDir tmp;
    const fs::path drive = tmp.path() / "C";
    fs::create_directories(drive);
    for (const char* program : {"RELEVEL.EXE", "WCLEVELS.EXE", "SCRDUMP.EXE"})
        fs::copy_file(dos_dir / program, drive / program);
    // Each case on a cleared screen, its standard output to OUTn.TXT, then the screen and
    // the errorlevel (0, 2 or another) to SCRn.DMP.
    std::string batch = "@echo off\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        const std::string dump = "C:\\SCRDUMP.EXE C:\\SCR" + n + ".DMP ";
        batch += "cls\r\nC:\\" + std::string(cases[i].program) + ".EXE " + cases[i].args +
                 " >C:\\OUT" + n + ".TXT\r\n"
                 "if errorlevel 3 goto o" + n + "\r\nif errorlevel 2 goto t" + n +
                 "\r\nif errorlevel 1 goto o" + n + "\r\n" + dump + "0\r\ngoto d" + n +
                 "\r\n:t" + n + "\r\n" + dump + "2\r\ngoto d" + n + "\r\n:o" + n + "\r\n" +
                 dump + "other\r\n:d" + n + "\r\n";
    }
    const ToolResult r = run_dosbox(tmp.path() / "home", drive, batch, "svga_s3", "max", false);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::map<std::string, std::string> help_of;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.program) + " " + cp437_text_to_utf8(c.args));
        const Bytes out_bytes = fakes::read_file(drive / ("OUT" + std::to_string(i) + ".TXT"));
        const std::string out(out_bytes.begin(), out_bytes.end());
        const Bytes dump = fakes::read_file(drive / ("SCR" + std::to_string(i) + ".DMP"));
        ASSERT_GE(dump.size(), dump_size) << "no screen dump";
        std::vector<std::string> rows;
        for (int row = 0; row < 25; ++row) {
            std::string text;
            for (int column = 0; column < 80; ++column)
                text += static_cast<char>(dump[2 * (row * 80 + column)]);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            rows.push_back(text);
        }
        const std::string errorlevel(dump.begin() + dump_size, dump.end());
        // The Linux build on the same arguments, in UTF-8, its lines ended with CR LF.
        std::vector<std::string> args;
        std::istringstream words(cp437_text_to_utf8(c.args));
        for (std::string w; words >> w;) args.push_back(w == "/?" ? "--help" : w);
        const fs::path linux_program = std::string(c.program) == "RELEVEL" ? relevel_binary
                                                                           : wclevels_binary;
        const ToolResult linux_run = run_tool(linux_program, args, {}, {}, {"LC_ALL=C.UTF-8"});
        auto crlf = [](const std::string& text) {
            std::string dos;
            for (char ch : text) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            return dos;
        };
        switch (c.kind) {
            case Kind::help: {
                EXPECT_EQ(errorlevel, "0");
                const std::string name =
                    std::string(c.program) == "RELEVEL" ? "relevel" : "wclevels";
                const std::string usage = "usage: " + name + " [/? | -h | --help | -V | --version]";
                EXPECT_EQ(out.rfind(usage + "\r\n", 0), 0u) << out;
                EXPECT_EQ(out.find("RELEVEL_DRIVE_"), std::string::npos) << out;
                std::istringstream lines(out);
                int count = 0;
                for (std::string line; std::getline(lines, line); ++count)
                    EXPECT_LE(line.size(), 80u) << line;  // 79 columns and the CR
                EXPECT_LE(count, 23);
                if (help_of.count(c.program) != 0) {
                    EXPECT_EQ(out, help_of[c.program]) << "every spelling gives the same help";
                }
                help_of[c.program] = out;
                EXPECT_EQ(rows[0], "") << "nothing on standard error";
                break;
            }
            case Kind::version:
                EXPECT_EQ(errorlevel, "0");
                EXPECT_EQ(out, crlf(linux_run.out));
                break;
            case Kind::usage: {
                EXPECT_EQ(errorlevel, "2");
                EXPECT_EQ(linux_run.status, 2);
                EXPECT_EQ(out, "") << "the error goes to standard error";
                std::string screen;
                for (const std::string& row : rows)
                    if (!row.empty()) screen += row + "\n";
                EXPECT_EQ(screen, utf8_text_to_cp437(linux_run.err));
                break;
            }
        }
    }
}

void PrintTo(const DosCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<DosCase>& info) {
    return std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosBoxRun, ::testing::ValuesIn(cases), case_name);
INSTANTIATE_TEST_SUITE_P(Breaks, DosBoxBreak, ::testing::ValuesIn(break_cases), case_name);
INSTANTIATE_TEST_SUITE_P(DosBoxX, DosBoxRun, ::testing::ValuesIn(dosbox_x_cases), case_name);

}  // namespace
}  // namespace relevel::e2e
