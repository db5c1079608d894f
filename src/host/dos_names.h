#pragma once
// Resolution of DOS names (drive, `\` or `/` separated components, any letter case) to host
// paths, as a DOS emulator does for host directories mounted as drives.
//
// Rules:
// - The name ends at its first NUL byte. `\` and `/` separate components; empty components
//   (doubled or trailing separators) are skipped; `.` stays and `..` goes up; `..` at the
//   root the name is resolved under is a missing directory. Components are matched as they
//   stand: trailing dots or spaces are not stripped. A drive that is not a letter is a
//   missing path (3).
// - Each component is matched against the directory's entries without regard to ASCII
//   letter case. An exact match wins; otherwise the case-insensitive matches are tried in
//   byte order of their names. When the rest of the name does not resolve under one match,
//   the next one is tried.
// - Drive roots: RELEVEL_DRIVE_<letter> (A to Z) maps a drive to a host directory. The
//   current drive is the mapped drive whose root holds the current directory (the deepest
//   such root); when none does, the current drive is unmapped.
// - A rooted name (`\WC\X`, `C:\WC\X`) on a mapped drive resolves under that drive's root.
//   On an unmapped drive it resolves under the nearest ancestor of the current directory
//   (the current directory itself first) under which the rest of the name resolves.
// - A name without a leading separator resolves under the current directory, also with a
//   drive (`C:NAME`), except on a mapped drive that is not the current one, where it
//   resolves under that drive's root (DOS's current directory of a drive not yet visited).
// - A name that does not resolve is not found: error 2 when only the last component is
//   missing, 3 when a directory on the way is missing or is not a directory.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

// Looks up an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment (getenv).
EnvLookup process_environment();

struct DosName {
    char drive = 0;  // upper-case letter, 0 when the name has none
    bool rooted = false;
    std::vector<std::string> components;
};

// Splits a DOS name into drive, rootedness and components.
DosName parse_dos_name(std::string_view name);

// DOS wildcard match, ASCII case-insensitive: pattern and name are split at their last dot
// into base and extension, each part matched on its own; `*` matches any run of bytes, `?`
// one byte, or nothing at the end of the part. A pattern without a dot only matches names
// without an extension, as DOS's find does; `*.*` matches every name.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// The entries of host directory dir whose names equal component without regard to ASCII
// case: an exact match first, then the others in byte order of their names.
std::vector<std::string> matching_entries(const std::string& dir, std::string_view component);

struct Resolved {
    std::string path;    // host path, when error is 0
    uint16_t error = 0;  // DOS error code: 2 or 3
};

class DosNames {
public:
    DosNames(std::string current_dir, const EnvLookup& env);

    // The host path of the existing entry a DOS name names.
    Resolved resolve(std::string_view dos_name) const;

    // Finds the directory a search pattern's last component is matched in: the first
    // resolution of the directory part for which lister gives any entry. Returns the
    // entries; error 18 when the directory exists but nothing matched, 3 when it does not.
    struct Listing {
        std::vector<std::string> paths;  // host paths of the matching entries
        uint16_t error = 0;
    };
    using Lister = std::function<std::vector<std::string>(const std::string& dir,
                                                          std::string_view last)>;
    Listing list(std::string_view dos_name, const Lister& lister) const;

    const std::string& current_dir() const { return current_dir_; }
    char current_drive() const { return current_drive_; }

private:
    // How a walk over the roots went: a leaf took a directory; some root exists; some
    // attempt got through every directory component.
    struct Walk {
        bool found = false;
        bool any_root = false;
        bool reached_all = false;
    };

    std::vector<std::string> roots_for(const DosName& name) const;
    // Walks dirs under each of roots in turn until leaf takes a directory it reaches.
    Walk walk_roots(const DosName& name, const std::vector<std::string>& roots,
                    const std::vector<std::string>& dirs,
                    const std::function<bool(const std::string&)>& leaf) const;

    std::string current_dir_;
    std::map<char, std::string> drive_roots_;
    char current_drive_ = 0;
};

}  // namespace relevel
