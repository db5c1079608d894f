#pragma once
// The rules by which DOS names (drive, `\` or `/` separated components, any letter case)
// name host files, as a DOS emulator applies them to host directories mounted as drives:
// resolve gives the one file DOS opens or none, candidates every file the name could mean.
// Pure rules over a DirectoryAccess that each host implements; host paths use `/`. They
// never change a file. The rules themselves: docs/finding-the-user-file.md.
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

// The name DOS makes of a component: its spaces dropped, cut to 8.3 (`WILDCAT30` is
// `WILDCAT3`); nullopt when it holds two dots or nothing is left: DOS finds no such name.
std::optional<std::string> dos_form(std::string_view component);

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
        // The name's drive: its letter, or the current folder's (C when that is unknown).
        char drive = 'C';
        // Whether a setting of that drive settles rivals; false when two of them are letter
        // cases of one name in one folder, which DOS cannot tell apart.
        bool drive_settles = true;
    };
    Candidates candidates(std::string_view dos_name) const;

    // The drive letter of a name that no folder stands for: a drive that is not mapped
    // and is not the current folder's; 0 when the name has one. Such a name resolves to
    // nothing (error 3).
    char unmapped_drive(std::string_view dos_name) const;

    // Also looks for candidates from other, another spelling of the current directory (the
    // shell's, through a symbolic link): files that it alone leads to are rivals too, and
    // a name found from nowhere else resolves as other resolves it.
    void also_from(std::unique_ptr<DosNameRules> other) { other_view_ = std::move(other); }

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
    // Whether the root of a name is a guess: a rooted name on an unmapped drive that is the
    // current folder's.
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
    char unmapped_drive(const DosName& name) const;
    bool walk(Walk& w, const std::string& dir, std::size_t i) const;
    // Walks dirs under each of roots in turn; leaf gets every directory reached.
    void walk_roots(Walk& w, const DosName& name, const std::vector<std::string>& roots) const;
    // Every entry name could mean under root, in the order a resolve tries them.
    std::vector<std::string> entries_under(const DosName& name, const std::string& root) const;

    std::string current_dir_;
    std::map<char, std::string> drive_roots_;
    char current_drive_ = 0;
    // The letter the current folder's drive is taken to be when no mapped drive holds it:
    // C, unless C is mapped elsewhere (then none).
    char current_letter_ = 0;
    std::unique_ptr<DirectoryAccess> access_;
    std::unique_ptr<DosNameRules> other_view_;
};

}  // namespace relevel
