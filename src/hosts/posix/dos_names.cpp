/*
 * Supplies the DOS-name rules with what they need from a POSIX host: drive roots read from the
 * environment, and directory listings, kinds, identities and real paths read from the file system.
 * The DosNames constructor gathers the roots and hands them to the base class with a
 * PosixDirectory. When PWD spells the current directory differently, it adds a second rule set
 * that starts from that spelling.
 */
#include "hosts/posix/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace relevel {

namespace {

// Unset or empty variables leave their letter out of the map, so a letter that is present has a
// non-empty root.
std::map<char, std::string> drive_roots(const std::string& current_dir, const EnvLookup& env) {
    std::map<char, std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> root = env(std::string("RELEVEL_DRIVE_") + letter);
        if (!root || root->empty()) continue;
        std::string path = (*root)[0] == '/' ? *root : join_host_path(current_dir, *root);
        // realpath fails when the path does not exist; the root is then kept as joined, with its
        // links unresolved. On success it returns malloc'd memory, which must be freed here.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
        roots[letter] = path;
    }
    return roots;
}

// The shell's spelling of the current directory (PWD), when it is another spelling of
// it: absolute, without `.` or `..`, and naming the same directory as current_dir.
std::optional<std::string> logical_directory(const std::string& current_dir, const EnvLookup& env) {
    std::optional<std::string> pwd = env("PWD");
    if (!pwd || pwd->empty() || (*pwd)[0] != '/' || *pwd == current_dir) return std::nullopt;
    // The added slash lets one search also catch a final component: "/a/.." becomes "/a/../".
    const std::string padded = *pwd + "/";
    if (padded.find("/./") != std::string::npos || padded.find("/../") != std::string::npos)
        return std::nullopt;
    struct stat here {}, there {};
    // PWD is only an environment string and may be stale or wrong; equal device and inode numbers
    // prove that it names the same directory.
    if (::stat(current_dir.c_str(), &here) != 0 || ::stat(pwd->c_str(), &there) != 0 ||
        here.st_dev != there.st_dev || here.st_ino != there.st_ino)
        return std::nullopt;
    return pwd;
}

}  // namespace

EnvLookup process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::vector<std::string>> PosixDirectory::list(const std::string& dir) const {
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

DirectoryAccess::Kind PosixDirectory::kind(const std::string& path) const {
    struct stat st {};
    // stat follows links, so a link to a directory counts as a directory and a dangling link as
    // missing. Whatever else exists, devices included, counts as a file.
    if (::stat(path.c_str(), &st) != 0) return Kind::missing;
    return S_ISDIR(st.st_mode) ? Kind::directory : Kind::file;
}

std::optional<DirectoryAccess::Identity> PosixDirectory::identity(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                    static_cast<unsigned long>(st.st_nlink)};
}

std::optional<std::string> PosixDirectory::real_path(const std::string& path) const {
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

DosNames::DosNames(std::string current_dir, const EnvLookup& env)
    : DosNameRules(current_dir, drive_roots(current_dir, env),
                   std::make_unique<PosixDirectory>()) {
    // A BBS folder reached through a link: a DOS emulator may mount the drive by either
    // path, so what the name leads to from both counts.
    if (std::optional<std::string> logical = logical_directory(current_dir, env)) {
        // Relative drive roots are joined to the logical spelling here, so the roots are worked
        // out again instead of being shared with the first rule set.
        also_from(std::make_unique<DosNameRules>(*logical, drive_roots(current_dir, env),
                                                 std::make_unique<PosixDirectory>()));
    }
}

}  // namespace relevel
