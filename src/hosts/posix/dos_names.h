#pragma once
// The DOS-name rules (dos_emulation/dos_name_rules.h) over the POSIX file system, with the
// drive roots RELEVEL_DRIVE_<letter> (A to Z) gives: a host directory, taken from the
// current directory when relative, with its symbolic links resolved. When the shell's
// current directory (PWD) is another spelling of current_dir, through a symbolic link,
// names are also looked for from there.
#include <functional>
#include <optional>
#include <string>

#include "dos_emulation/dos_name_rules.h"

namespace relevel {

// Looks up an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment (getenv).
EnvLookup process_environment();

// Directories as opendir and stat see them; a file's identity is its device and inode,
// and realpath follows its links.
class PosixDirectory final : public DirectoryAccess {
public:
    std::optional<std::vector<std::string>> list(const std::string& dir) const override;
    Kind kind(const std::string& path) const override;
    std::optional<Identity> identity(const std::string& path) const override;
    std::optional<std::string> real_path(const std::string& path) const override;
};

class DosNames : public DosNameRules {
public:
    DosNames(std::string current_dir, const EnvLookup& env);
};

}  // namespace relevel
