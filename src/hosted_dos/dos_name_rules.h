#pragma once
// The rules by which DOS names (drive, `\` or `/` separated components, any letter case)
// name host files, as a DOS emulator applies them to host directories mounted as drives.
// Pure rules over a DirectoryAccess that each host implements; host paths use `/`.
//
// Rules:
// - The name ends at its first NUL byte. `\` and `/` separate components; empty components
//   (doubled or trailing separators) are skipped. `.` and `..` are taken by the text, as
//   DOS takes them: `.` is dropped, `..` drops the component before it (which need not
//   exist), and at the root of a rooted name it stays at the root. A relative name's
//   leading `..` goes up from the current directory, and stays at the root of the current
//   drive (the host's root when that is unmapped). A drive that is not a letter is a
//   missing path (3).
// - A component whose one dot is its last character has an empty extension: `WC30.` is
//   `WC30`. Other dots and spaces stand as they are (`WC30..` matches no DOS name).
// - A component longer than 8.3 (a base of more than 8 characters or an extension of
//   more than 3) is also tried in the form DOS cuts it to: `WILDCAT30` is `WILDCAT3`,
//   `ALLUSERS.DATX` is `ALLUSERS.DAT`. A component with two dots has no such form.
// - Each spelling of a component (as written, then its 8.3 form) is matched against the
//   directory's entries without regard to ASCII letter case. The entry of exactly that
//   spelling is taken first; then one that differs from it only in letter case. Two or
//   more of those, without the exact one, are twins that DOS cannot tell apart: none of
//   them is taken, and a name that finds nothing else is not found. When the rest of the
//   name does not resolve under one match, the next one is tried. A directory that can be
//   searched but not listed lets each spelling through when an entry of exactly that name
//   exists.
// - Drive roots: a drive may be mapped to a host directory. The current drive is the
//   mapped drive whose root holds the current directory (the deepest such root); when
//   none does, the current drive is unmapped.
// - A rooted name (`\WC\X`, `C:\WC\X`) on a mapped drive resolves under that drive's root.
//   On an unmapped drive the root is a guess: the nearest ancestor of the current
//   directory (the current directory itself first) under which the rest of the name
//   resolves.
// - A name without a leading separator resolves under the current directory, also with a
//   drive (`C:NAME`), except on a mapped drive that is not the current one, where it
//   resolves under that drive's root (DOS's current directory of a drive not yet visited).
// - A name that does not resolve is not found: error 2 when only the last component is
//   missing, 3 when a directory on the way is missing or is not a directory.
// - A name has rivals when it could mean more than one host file; files are told apart by
//   what they are (volume and file number), so a name and a symbolic link to it are one.
//   Its candidates are the entries it leads to under every guessed root, every spelling
//   and every letter case (a DOS emulator need not take the exact one); for a rooted name
//   on a guessed root, also each trailing part of it (for `C:\WC30\DATA\ALLUSERS.DAT`,
//   `DATA\ALLUSERS.DAT` and `ALLUSERS.DAT`) under the current directory: a copy of the
//   BBS folder finds the live files by the guess. On a mapped drive the mapping decides,
//   but the shortest trailing part found under the current directory (of a name at the
//   root, its last component alone) must be the same file: a practice copy run with the
//   mapping of the live drive.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

// What the DOS-name rules ask of the host's file system.
class DirectoryAccess {
public:
    enum class Kind { missing, file, directory };

    virtual ~DirectoryAccess() = default;
    // The names of dir's entries, without `.` and `..`; nullopt when dir cannot be listed
    // (missing, no directory, or search-only).
    virtual std::optional<std::vector<std::string>> list(const std::string& dir) const = 0;
    // What path names, following symbolic links: a directory, any other entry (file), or
    // nothing (missing).
    virtual Kind kind(const std::string& path) const = 0;

    // What a file is, whatever its name: the volume (device) it lies on and its number
    // there, which every name of one file shares, and how many names (hard links) it has.
    struct Identity {
        uint64_t volume = 0;
        uint64_t index = 0;
        unsigned long links = 1;
        bool same_file(const Identity& other) const {
            return volume == other.volume && index == other.index;
        }
    };
    // The identity of the file path names, following symbolic links; nullopt when it
    // cannot be looked at.
    virtual std::optional<Identity> identity(const std::string& path) const = 0;
    // path with every symbolic link on it followed; nullopt when it cannot be.
    virtual std::optional<std::string> real_path(const std::string& path) const = 0;
};

struct DosName {
    char drive = 0;  // upper-case letter, 0 when the name has none
    bool rooted = false;
    std::vector<std::string> components;
};

// Splits a DOS name into drive, rootedness and components.
DosName parse_dos_name(std::string_view name);

// The 8.3 form DOS cuts a component to; nullopt when it is no longer than 8.3, is `.` or
// `..`, or holds two dots.
std::optional<std::string> short_name_form(std::string_view component);

// DOS wildcard match, ASCII case-insensitive: pattern and name are split at their last dot
// into base and extension, each part matched on its own; `*` matches any run of bytes, `?`
// one byte, or nothing at the end of the part. A pattern without a dot only matches names
// without an extension, as DOS's find does; `*.*` matches every name.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// The host path of the entry name in directory dir.
std::string join_host_path(const std::string& dir, std::string_view name);

struct Resolved {
    std::string path;    // host path, when error is 0
    uint16_t error = 0;  // DOS error code: 2 or 3
    // When not found: the letter-case twins that kept a component from resolving.
    std::vector<std::string> twins = {};
};

class DosNameRules {
public:
    // current_dir and the drive roots are absolute host paths; drive_roots maps upper-case
    // letters to the directories of mapped drives.
    DosNameRules(std::string current_dir, std::map<char, std::string> drive_roots,
                 std::unique_ptr<DirectoryAccess> access);

    // The host path of the existing entry a DOS name names.
    Resolved resolve(std::string_view dos_name) const;

    // Every host entry a DOS name could mean, the one resolve chooses first.
    struct Candidates {
        std::vector<std::string> paths;
        // The drive whose mapping would settle rivals of the guessed root: the name's drive
        // or the current one (C when none is mapped); 0 when the rivals are spellings or
        // letter cases of one name, which no mapping settles.
        char drive = 0;
    };
    Candidates candidates(std::string_view dos_name) const;

    // Finds the directory a search pattern's last component is matched in: the first
    // resolution of the directory part for which lister gives any entry. Returns the
    // entries; error 18 when the directory exists but nothing matched, 3 when it does not.
    struct Listing {
        std::vector<std::string> paths;  // host paths of the matching entries
        uint16_t error = 0;
        // When nothing matched: the letter-case twins that kept the name from resolving.
        std::vector<std::string> twins = {};
    };
    // Gives the host paths of the entries of dir that last matches, adding to twins the
    // letter-case twins (host paths) that a name without wildcards met there.
    using Lister = std::function<std::vector<std::string>(
        const std::string& dir, std::string_view last, std::vector<std::string>& twins)>;
    Listing list(std::string_view dos_name, const Lister& lister) const;

    // The names in dir that a search pattern (either of its spellings) matches: with
    // wildcards, every such name; without, the one a resolve takes (an exact name first),
    // none for twins, whose host paths go to twins. In a directory that cannot be listed,
    // a pattern without wildcards matches the entry of exactly its name when there is one.
    std::vector<std::string> matching_names(const std::string& dir, std::string_view pattern,
                                            std::vector<std::string>* twins = nullptr) const;

    // What the host says of the file path names (DirectoryAccess).
    std::optional<DirectoryAccess::Identity> identity(const std::string& path) const {
        return access_->identity(path);
    }
    std::optional<std::string> real_path(const std::string& path) const {
        return access_->real_path(path);
    }

    const std::string& current_dir() const { return current_dir_; }
    char current_drive() const { return current_drive_; }
    // Whether the root of a name is a guess: a rooted name on an unmapped drive.
    bool root_is_guessed(const DosName& name) const;
    // The host directory a drive is mapped to; nullopt when it is not mapped.
    std::optional<std::string> drive_root(char drive) const;

private:
    struct Walk;

    std::vector<std::string> roots_for(const DosName& name) const;
    // The entries of dir that one spelling of a component matches, in the order tried:
    // every one (every), or those a resolve takes, with the twins it leaves added to twins.
    std::vector<std::string> matching_entries(const std::string& dir, std::string_view spelling,
                                              bool every, std::vector<std::string>& twins) const;
    bool walk(Walk& w, const std::string& dir, std::size_t i) const;
    // Walks dirs under each of roots in turn; leaf gets every directory reached.
    void walk_roots(Walk& w, const DosName& name, const std::vector<std::string>& roots) const;
    // Every entry name could mean under root, in the order a resolve tries them.
    std::vector<std::string> entries_under(const DosName& name, const std::string& root) const;

    std::string current_dir_;
    std::map<char, std::string> drive_roots_;
    char current_drive_ = 0;
    std::unique_ptr<DirectoryAccess> access_;
};

}  // namespace relevel
