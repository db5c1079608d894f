#pragma once
// The DOS-name rules (dos_emulation/dos_name_rules.h) over the Windows file system. The C:
// of a DOS name is the C: of the emulator, not Windows' own drive C:, so drive roots come
// only from RELEVEL_DRIVE_<letter> (A to Z): a folder as Windows takes it (GetFullPathNameW:
// a relative one from the current directory, `..` resolved, a bare `Q:` the drive's root),
// compared with the current directory as Windows compares paths, without regard to letter
// case. Without it a rooted name's root is the nearest ancestor rule's guess, as on every
// host.
#include <functional>
#include <optional>
#include <string>

#include "dos_emulation/dos_name_rules.h"

namespace relevel {

// Folders as FindFirstFileExW and GetFileAttributesW see them, by wide long paths; a
// file's identity is its volume serial number and file index (GetFileInformationByHandle),
// and GetFinalPathNameByHandleW follows its links.
class WinDirectory final : public DirectoryAccess {
public:
    std::optional<std::vector<std::string>> list(const std::string& dir) const override;
    Kind kind(const std::string& path) const override;
    std::optional<Identity> identity(const std::string& path) const override;
    std::optional<std::string> real_path(const std::string& path) const override;
};

// Looks up an environment variable; nullopt when it is not set.
using WinEnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment (GetEnvironmentVariableW), as UTF-8.
WinEnvLookup win_process_environment();

// The current directory (GetCurrentDirectoryW) as a host path.
std::string win_current_directory();

class WinDosNames : public DosNameRules {
public:
    // current_dir: a host path (`Z:/srv/dos/c/WC30`).
    WinDosNames(std::string current_dir, const WinEnvLookup& env);
};

}  // namespace relevel
