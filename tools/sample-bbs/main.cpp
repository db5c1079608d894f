// sample-bbs: writes a realistic sample Wildcat! 3.x BBS (MAKEWILD.DAT, SECLEVEL.DAT,
// ALLUSERS.DAT) into a directory, as a sysop has it just after renaming a level in
// MAKEWILD: the old name is gone from SECLEVEL.DAT, but users still carry it.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos_emulation/dos_name_rules.h"
#include "main_support/command_line.h"
#include "main_support/host_start.h"
#include "charset/cp437.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace fs = std::filesystem;

namespace relevel::sample {
namespace {

using Bytes = std::vector<uint8_t>;

struct Options {
    int users = 300;
    int record_length = 1024;
    uint32_t seed = 1;
    std::string old_level = "DONOR";
    std::string new_level = "PATRON";
    std::string bbs_name = "THE SAMPLE BOARD";
    std::string user_dir = "C:\\WC30\\";  // as MAKEWILD.DAT names it
    bool lower_case = false;              // file names on disk in lower case
    fs::path dir;
};

constexpr std::string_view usage_text =
    "usage: sample-bbs [options] DIR\n"
    "Writes a sample Wildcat! 3.x BBS into DIR (created when missing).\n"
    "  --users N           user records (default 300)\n"
    "  --record-length N   user record length, 135..32767 (default 1024)\n"
    "  --seed N            seed of the generated users (default 1)\n"
    "  --old NAME          level renamed away, still carried by users\n"
    "                      (default DONOR)\n"
    "  --new NAME          level it was renamed to (default PATRON)\n"
    "  --bbs-name TEXT     BBS name, up to 30 characters of code page 437\n"
    "                      (default THE SAMPLE BOARD)\n"
    "  --user-dir DOSDIR   user-file directory written to MAKEWILD.DAT\n"
    "                      (default C:\\WC30\\)\n"
    "  --lower-case        write the file names in lower case, as copied from DOS\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version and the licence\n"
    "An option's value may also follow it after '=' (--users=5); '--' ends the\n"
    "options. A DOS directory with a leading backslash (C:\\WC30\\, \\WC30\\) is laid\n"
    "out as a mounted drive: the leading components that DIR ends with are taken as\n"
    "DIR itself. Folders are made as DOS names them: cut to 8.3, spaces dropped.\n"
    "\n"
    "See sample-bbs(1) for more, or README.txt beside the Windows programs.\n";

// Paths as UTF-8 text, on every host: the arguments come as UTF-8 (program_arguments),
// and Windows' narrow path text would be the ANSI code page's.
fs::path utf8_path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(std::string_view message) {
    write_stderr("sample-bbs: " + std::string(message) + "\n");
    std::exit(1);
}

// A host path for a message: nothing in it can act on the terminal.
std::string shown(const fs::path& path) { return host_text_to_utf8(utf8_of(path)); }

[[noreturn]] void usage_error(std::string_view message) {
    std::exit(relevel::usage_error("sample-bbs", message));
}

// A decimal number from low to high, digits alone.
int64_t parse_number(std::string_view option, std::string_view text, int64_t low, int64_t high) {
    const std::optional<int64_t> v = decimal_number(text, low, high);
    if (!v)
        usage_error(std::string(option) + " needs a number from " + std::to_string(low) +
                    " to " + std::to_string(high));
    return *v;
}

bool valid_level_name(std::string_view name) {
    if (name.empty() || name.size() > allusers_layout::level_width) return false;
    for (char c : name)
        if (c == ' ' || (c >= 'a' && c <= 'z')) return false;
    return true;
}

// The BBS name as the BBS stores it, in code page 437; a character that code page lacks
// (or text that is no UTF-8) is refused.
std::string cp437_name(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const int n = utf8_sequence_length(static_cast<uint8_t>(utf8[i]));
        const std::optional<uint8_t> byte =
            n == 0 ? std::nullopt : utf8_to_cp437(utf8.substr(i, static_cast<std::size_t>(n)));
        if (!byte) {
            const std::size_t shown_bytes = n == 0 ? 1 : static_cast<std::size_t>(n);
            usage_error("--bbs-name: '" + host_text_to_utf8(utf8.substr(i, shown_bytes)) +
                        "' is not in code page 437, the BBS's character set");
        }
        out += static_cast<char>(*byte);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

constexpr LongOption long_options[] = {
    {"users", true}, {"record-length", true}, {"seed", true},     {"old", true},
    {"new", true},   {"bbs-name", true},      {"user-dir", true}, {"lower-case", false},
};

Options parse_options(const std::vector<std::string>& args) {
    CommandLine line;
    if (auto status = read_command_line("sample-bbs", args, long_options, usage_text, line))
        std::exit(*status);
    Options o;
    for (const auto& [name, text] : line.options) {
        const std::string option = "--" + name;
        const std::string_view value = text;
        if (name == "users") {
            o.users = static_cast<int>(parse_number(option, value, 0, 1000000));
        } else if (name == "record-length") {
            o.record_length = static_cast<int>(
                parse_number(option, value, allusers_layout::shortest_record, 32767));
        } else if (name == "seed") {
            o.seed = static_cast<uint32_t>(parse_number(option, value, 0, UINT32_MAX));
        } else if (name == "old") {
            o.old_level = text;
        } else if (name == "new") {
            o.new_level = text;
        } else if (name == "bbs-name") {
            o.bbs_name = cp437_name(text);
            if (o.bbs_name.size() > makewild_layout::bbs_name_width)
                usage_error("--bbs-name takes at most 30 characters");
        } else if (name == "user-dir") {
            o.user_dir = text;
            if (o.user_dir.empty() || o.user_dir.size() > makewild_layout::user_dir_width)
                usage_error("--user-dir takes 1 to 60 bytes");
        } else if (name == "lower-case") {
            o.lower_case = true;
        }
    }
    if (line.operands.empty()) usage_error("no DIR given");
    if (line.operands.size() > 1) usage_error("only one DIR");
    // A switch of Windows or DOS (/h, /?) where an option was meant is not a folder at the
    // root; the folder itself can be named with a separator after it (/h/).
    const std::string& dir = line.operands.front();
    if (dir.size() == 2 && dir[0] == '/' && dir[1] != '/' && dir[1] != '\\')
        usage_error("'" + host_text_to_utf8(dir) + "' looks like an option, not a DIR; a folder " +
                    "at the root is named with a separator after it (" + host_text_to_utf8(dir) +
                    "/)");
    if (!valid_level_name(o.old_level) || !valid_level_name(o.new_level))
        usage_error("level names are 1 to 10 capitals without spaces");
    if (o.old_level == o.new_level) usage_error("--old and --new must differ");
    o.dir = utf8_path(line.operands.front());
    return o;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Where the user file goes on the host for the DOS directory of MAKEWILD.DAT, as relevel
// will look for it from DIR, by the same name rules (`.`, `..` clamped at the root, a
// trailing dot): a relative directory (`DATA\`, `C:DATA\`) lies below DIR; a rooted one
// (`\WC30\`, `C:\WC30\`) below the drive root, which is DIR less the trailing components
// that match the directory's leading ones in any letter case (so DIR .../c/wc30 with
// C:\WC30\ as the directory puts it in DIR itself, under DIR's own spelling).
fs::path user_file_dir(const Options& o) {
    // A last part without a separator runs into the file name (DOS keeps it as a prefix).
    const std::string& d = o.user_dir;
    const bool bare_drive = d.size() == 2 && d[1] == ':';
    if (!bare_drive && d.back() != '\\' && d.back() != '/')
        usage_error("--user-dir must end in a backslash");
    const DosName name = parse_dos_name(d);
    // The folders as DOS names them: `C:\WILDCAT30\` is WILDCAT3, `C:\WC 30\` is WC30.
    std::vector<std::string> parts;
    for (const std::string& component : name.components) {
        std::optional<std::string> form = dos_form(component);
        if (!form) usage_error("--user-dir names a folder DOS cannot open: " + component);
        parts.push_back(*form);
    }
    // The components matched by DIR's own tail are DIR itself; the rest are made below it.
    std::size_t matched = 0;
    if (name.rooted) {
        std::vector<std::string> tail;
        for (const auto& p : fs::absolute(o.dir).lexically_normal())
            if (!p.empty() && p != "/") tail.push_back(utf8_of(p));
        for (std::size_t k = std::min(tail.size(), parts.size()); k > 0; --k) {
            bool all = true;
            for (std::size_t i = 0; i < k; ++i)
                all = all && same_name(tail[tail.size() - k + i], parts[i]);
            if (all) {
                matched = k;
                break;
            }
        }
    }
    fs::path out = o.dir;
    for (std::size_t i = matched; i < parts.size(); ++i)
        out /= o.lower_case ? lower(parts[i]) : parts[i];
    return out;
}

// Deterministic for a seed on every platform: mt19937's output is fixed by the standard,
// the distributions are not, so the picks use plain modulo arithmetic.
class Picker {
public:
    explicit Picker(uint32_t seed) : engine_(seed) {}
    uint32_t below(uint32_t n) { return n == 0 ? 0 : engine_() % n; }
    uint8_t byte() { return static_cast<uint8_t>(engine_() & 0xFF); }
    template <class T>
    const T& one_of(const std::vector<T>& v) {
        return v[below(static_cast<uint32_t>(v.size()))];
    }

private:
    std::mt19937 engine_;
};

void put_field(Bytes& out, std::size_t offset, std::string_view text, std::size_t width) {
    std::string f = make_counted_field(text, width);
    for (std::size_t i = 0; i < f.size() && offset + i < out.size(); ++i)
        out[offset + i] = static_cast<uint8_t>(f[i]);
}

void put_le(Bytes& out, std::size_t offset, uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The levels a sysop has after renaming old to new: the new one stands where it was.
std::vector<std::string> defined_levels(const Options& o) {
    std::vector<std::string> levels = {"NEWUSER", "REGULAR", "PATRON", "COSYSOP", "SYSOP"};
    bool present = false;
    for (auto& l : levels) present = present || l == o.new_level;
    if (!present) levels[2] = o.new_level;
    std::vector<std::string> out;
    for (auto& l : levels)
        if (l != o.old_level) out.push_back(l);
    return out;
}

Bytes makewild_file(const Options& o) {
    // The configuration program writes a much longer record; relevel reads its first block.
    Bytes out(2048, 0);
    put_field(out, makewild_layout::bbs_name_offset, o.bbs_name, makewild_layout::bbs_name_width);
    put_field(out, makewild_layout::user_dir_offset, o.user_dir, makewild_layout::user_dir_width);
    return out;
}

Bytes seclevel_file(const std::vector<std::string>& levels, Picker& pick) {
    using namespace seclevel_layout;
    Bytes out(levels.size() * record_length, 0);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::size_t base = i * record_length;
        put_field(out, base + name_offset, levels[i], name_width);
        // Limits, time allowances and flags of the level: not read by relevel.
        constexpr std::size_t after_name = name_offset + 1 + name_width;
        for (std::size_t j = after_name; j < after_name + 53; ++j) out[base + j] = pick.byte();
    }
    return out;
}

const std::vector<std::string> first_names = {
    "JOHN", "MARY", "DAVID", "SUSAN", "ROBERT", "LINDA", "JAMES", "KAREN", "MICHAEL",
    "NANCY", "WILLIAM", "BETTY", "RICHARD", "HELEN", "THOMAS", "DONNA", "CHARLES", "CAROL",
    "GARY", "SANDRA", "LARRY", "SHARON", "KEVIN", "PAMELA", "BRIAN", "DEBRA", "SCOTT",
    "CYNTHIA", "MARK", "BRENDA"};
const std::vector<std::string> last_names = {
    "SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "MILLER", "DAVIS", "WILSON",
    "ANDERSON", "TAYLOR", "THOMAS", "MOORE", "MARTIN", "JACKSON", "THOMPSON", "WHITE",
    "HARRIS", "CLARK", "LEWIS", "ROBINSON", "WALKER", "YOUNG", "ALLEN", "KING", "WRIGHT",
    "HILL", "SCOTT", "GREEN", "ADAMS", "BAKER", "NELSON", "CARTER", "MITCHELL", "ROBERTS"};

[[noreturn]] void fail_writing(const fs::path& path) {
    fail("cannot write " + shown(path) + ": " + std::strerror(errno));
}

// Written a record at a time: a user file of 32767 records of 32767 bytes is about 1 GiB.
void write_allusers(const fs::path& path, const Options& o, const std::vector<std::string>& levels,
                    Picker& pick) {
    using namespace allusers_layout;
    const auto r = static_cast<std::size_t>(o.record_length);
    const auto n = static_cast<std::size_t>(o.users);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    auto put_record = [&](const Bytes& record) {
        file.write(reinterpret_cast<const char*>(record.data()),
                   static_cast<std::streamsize>(record.size()));
    };
    Bytes header(r, 0);
    put_le(header, header_count_offset, static_cast<uint32_t>(std::min<std::size_t>(n, 0xFFFF)), 2);
    put_le(header, record_length_offset, static_cast<uint32_t>(r), 2);
    put_record(header);

    // Levels carried by users: most are new users and regulars; the old name is still
    // carried by about one in six, as nobody has converted them yet.
    std::vector<std::string> carried;
    auto weight = [&](const std::string& level, int w) {
        for (int i = 0; i < w; ++i) carried.push_back(level);
    };
    for (const auto& l : levels) {
        int w = l == "NEWUSER" ? 8 : l == "REGULAR" ? 10 : l == "SYSOP" ? 1 : l == "COSYSOP" ? 1
                                                                                          : 3;
        weight(l, w);
    }
    weight(o.old_level, 5);

    Bytes out(r);
    for (std::size_t i = 1; i <= n; ++i) {
        // Everything relevel does not read: dates, counters, password hash, settings.
        for (auto& b : out) b = pick.byte();
        // One record in eight belongs to a deleted user (status nonzero).
        uint32_t status = pick.below(8) == 0 ? (pick.below(2) ? 1u : 0xFFFFFFFFu) : 0u;
        put_le(out, status_offset, status, 4);
        std::string name;
        if (i == 1) {
            name = "SYSOP";
        } else {
            name = pick.one_of(first_names) + " " + pick.one_of(last_names);
        }
        std::string level = i == 1 ? "SYSOP" : pick.one_of(carried);
        put_field(out, user_name_offset, name, user_name_width);
        put_field(out, level_offset, level, level_width);
        put_record(out);
    }
    file.close();
    if (!file) fail_writing(path);
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) fail_writing(path);
}

// Any existing file of a BBS, in whatever letter case, means the directory is taken.
std::optional<fs::path> existing_bbs_file(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (same_name(utf8_of(e.path().filename()), std::string(name))) return e.path();
    return std::nullopt;
}

int run(const std::vector<std::string>& args) {
    Options o = parse_options(args);
    fs::path users_dir = user_file_dir(o);
    auto file_name = [&](std::string_view n) { return o.lower_case ? lower(std::string(n)) : std::string(n); };
    for (auto [dir, name] : {std::pair{o.dir, "MAKEWILD.DAT"}, std::pair{o.dir, "SECLEVEL.DAT"},
                             std::pair{users_dir, "ALLUSERS.DAT"}}) {
        if (auto found = existing_bbs_file(dir, name))
            fail(shown(*found) + " exists; not overwriting a BBS");
    }
    std::error_code ec;
    fs::create_directories(o.dir, ec);
    if (ec) fail("cannot create " + shown(o.dir) + ": " + ec.message());
    fs::create_directories(users_dir, ec);
    if (ec) fail("cannot create " + shown(users_dir) + ": " + ec.message());

    Picker pick(o.seed);
    std::vector<std::string> levels = defined_levels(o);
    write_file(o.dir / file_name("MAKEWILD.DAT"), makewild_file(o));
    write_file(o.dir / file_name("SECLEVEL.DAT"), seclevel_file(levels, pick));
    const fs::path users = users_dir / file_name("ALLUSERS.DAT");
    write_allusers(users, o, levels, pick);
    return write_stdout("sample-bbs", "sample-bbs: wrote a sample BBS in " + shown(o.dir) + " (" +
                                          std::to_string(o.users) + " users in " + shown(users) +
                                          ")\n");
}

}  // namespace
}  // namespace relevel::sample

int main(int argc, char** argv) {
    if (!relevel::set_up_standard_streams()) return relevel::usage_status;
    return relevel::sample::run(relevel::program_arguments(argc, argv));
}
