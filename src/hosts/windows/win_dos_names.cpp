#include "hosts/windows/win_dos_names.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>

#include "hosts/windows/wide_text.h"

namespace relevel {

namespace {

// The root of a host path: `X:`, or `\\server\share` (backslashes).
std::wstring root_of(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    if (!path.starts_with(L"\\\\")) return {};
    const std::size_t server_end = path.find(L'\\', 2);
    if (server_end == std::wstring::npos) return path;
    const std::size_t share_end = path.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos ? path : path.substr(0, share_end);
}

// GetFullPathNameW of a path: nullopt when it fails.
std::optional<std::wstring> windows_full_path(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::nullopt;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return std::nullopt;
    full.resize(n);
    return full;
}

// The full path of a drive setting, as Windows makes it of the plain path: a bare drive
// (`Q:`) is its root, a relative folder (`..`, `Z:..` on the current drive) is taken from
// the current directory and a rooted one (`\DOS\C`) on its drive, and `.`, `..`, trailing dots and spaces go as Windows
// takes them away. Only then may the path get the `\\?\` prefix, of which Windows
// normalises nothing. A path already given with the prefix stands as it is.
std::string full_path(const std::string& current_dir, const std::string& folder) {
    std::wstring name = widen(folder);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    if (name.starts_with(L"\\\\?\\")) return host_path_from(name);
    std::wstring current = widen(current_dir);
    std::replace(current.begin(), current.end(), L'/', L'\\');
    const bool drive = name.size() >= 2 && name[1] == L':';
    const bool current_drive = drive && current.size() >= 2 && current[1] == L':' &&
                               towupper(name[0]) == towupper(current[0]);
    if (drive && name.size() == 2) {
        name += L'\\';
    } else if (current_drive && name[2] != L'\\') {
        name = current + (current.ends_with(L'\\') ? L"" : L"\\") + name.substr(2);
    } else if (!drive && !name.starts_with(L"\\")) {
        name = current + (current.ends_with(L'\\') ? L"" : L"\\") + name;
    } else if (!drive && !name.starts_with(L"\\\\")) {
        name = root_of(current) + name;
    }
    // A path too long for the plain form is normalised through the prefixed one.
    std::optional<std::wstring> full = windows_full_path(name);
    if (!full) full = windows_full_path(api_path(host_path_from(name)));
    std::string path = host_path_from(full ? *full : name);
    // A root keeps its separator; other folders lose a trailing one.
    while (path.size() > 3 && path.back() == '/') path.pop_back();
    return path;
}

// A drive root that holds the current directory, compared as Windows compares paths
// (ordinal, without regard to letter case), spelled as the current directory spells it:
// the DOS-name rules compare host paths byte for byte, and `z:\bbs\c` is `Z:\BBS\C`.
std::string spelled_as_current(const std::string& root, const std::string& current_dir) {
    const std::wstring r = widen(root);
    const std::wstring c = widen(current_dir);
    if (r.empty() || r.size() > c.size()) return root;
    const bool at_boundary = r.size() == c.size() || r.back() == L'/' || c[r.size()] == L'/';
    if (!at_boundary || CompareStringOrdinal(r.data(), static_cast<int>(r.size()), c.data(),
                                             static_cast<int>(r.size()), TRUE) != CSTR_EQUAL) {
        return root;
    }
    return narrow(std::wstring_view(c).substr(0, r.size()));
}

std::map<char, std::string> drive_roots(const std::string& current_dir, const WinEnvLookup& env) {
    std::map<char, std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> root = env(std::string("RELEVEL_DRIVE_") + letter);
        if (!root || root->empty()) continue;
        roots[letter] = spelled_as_current(full_path(current_dir, *root), current_dir);
    }
    return roots;
}

}  // namespace

std::optional<std::vector<std::string>> WinDirectory::list(const std::string& dir) const {
    const std::wstring pattern = api_path(join_host_path(dir, "*"));
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // A drive's root has no `.` entry: an empty one lists nothing.
        if (GetLastError() == ERROR_FILE_NOT_FOUND && kind(dir) == Kind::directory)
            return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

DirectoryAccess::Kind WinDirectory::kind(const std::string& path) const {
    const DWORD attributes = GetFileAttributesW(api_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::directory : Kind::file;
}

namespace {

// path opened only to be asked about (no access, every sharing, links followed), closed
// again when the holder goes.
struct QueryHandle {
    explicit QueryHandle(const std::string& path)
        : handle(CreateFileW(api_path(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~QueryHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    QueryHandle(const QueryHandle&) = delete;
    QueryHandle& operator=(const QueryHandle&) = delete;
    HANDLE handle;
};

}  // namespace

std::optional<DirectoryAccess::Identity> WinDirectory::identity(const std::string& path) const {
    QueryHandle file(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (file.handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.handle, &info))
        return std::nullopt;
    return Identity{info.dwVolumeSerialNumber,
                    uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
                    info.nNumberOfLinks};
}

std::optional<std::string> WinDirectory::real_path(const std::string& path) const {
    QueryHandle file(path);
    if (file.handle == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD n = GetFinalPathNameByHandleW(file.handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (n == 0) return std::nullopt;
    std::wstring final_path(n, L'\0');
    n = GetFinalPathNameByHandleW(file.handle, final_path.data(), n, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= final_path.size()) return std::nullopt;
    final_path.resize(n);
    std::string real = host_path_from(final_path);
    // The same path in other letters is no link.
    const std::wstring asked = widen(path);
    const std::wstring found = widen(real);
    if (CompareStringOrdinal(asked.c_str(), static_cast<int>(asked.size()), found.c_str(),
                             static_cast<int>(found.size()), TRUE) == CSTR_EQUAL)
        return path;
    return real;
}

WinEnvLookup win_process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const std::wstring wide = widen(name);
        DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
        if (n == 0) return std::nullopt;
        std::wstring value(n, L'\0');
        n = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
        value.resize(n);
        return narrow(value);
    };
}

std::string win_current_directory() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    n = GetCurrentDirectoryW(n, dir.data());
    dir.resize(n);
    std::string path = host_path_from(dir);
    while (path.size() > 3 && path.back() == '/') path.pop_back();
    return path;
}

WinDosNames::WinDosNames(std::string current_dir, const WinEnvLookup& env)
    : DosNameRules(current_dir, drive_roots(current_dir, env), std::make_unique<WinDirectory>()) {}

}  // namespace relevel
