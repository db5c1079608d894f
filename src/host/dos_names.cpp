#include "host/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/dos_services.h"

namespace relevel {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string join(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string parent_of(const std::string& dir) {
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return dir.substr(0, slash);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool part_match(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (part_match(pattern.substr(1), name.substr(skip))) return true;
        }
        return false;
    }
    if (name.empty()) {
        // `?` also matches the blank padding at the end of a DOS name part.
        return pattern[0] == '?' && part_match(pattern.substr(1), name);
    }
    if (pattern[0] != '?' && lower(pattern[0]) != lower(name[0])) return false;
    return part_match(pattern.substr(1), name.substr(1));
}

void split_extension(std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

// Walks the directory components dirs[i..] from dir, trying every matching directory in
// order; leaf gets the directory reached and says whether the name is complete there.
// reached gets the most directory components any attempt got through.
bool walk(const std::string& dir, const std::string& floor, const std::vector<std::string>& dirs,
          size_t i, const std::function<bool(const std::string&)>& leaf, size_t& reached) {
    reached = std::max(reached, i);
    if (i == dirs.size()) return leaf(dir);
    const std::string& comp = dirs[i];
    if (comp == ".") return walk(dir, floor, dirs, i + 1, leaf, reached);
    if (comp == "..") {
        if (dir.size() <= floor.size()) return false;
        return walk(parent_of(dir), floor, dirs, i + 1, leaf, reached);
    }
    for (const std::string& entry : matching_entries(dir, comp)) {
        std::string path = join(dir, entry);
        if (is_directory(path) && walk(path, floor, dirs, i + 1, leaf, reached)) return true;
    }
    return false;
}

}  // namespace

EnvLookup process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

DosName parse_dos_name(std::string_view name) {
    size_t nul = name.find('\0');
    if (nul != std::string_view::npos) name = name.substr(0, nul);
    DosName parsed;
    if (name.size() >= 2 && name[1] == ':') {
        parsed.drive = upper(name[0]);
        name.remove_prefix(2);
    }
    parsed.rooted = !name.empty() && is_separator(name[0]);
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !is_separator(name[end])) ++end;
        if (end > start) parsed.components.emplace_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parsed;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    std::string_view pattern_base, pattern_ext, name_base, name_ext;
    split_extension(pattern, pattern_base, pattern_ext);
    split_extension(name, name_base, name_ext);
    return part_match(pattern_base, name_base) && part_match(pattern_ext, name_ext);
}

std::vector<std::string> matching_entries(const std::string& dir, std::string_view component) {
    std::vector<std::string> matches;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle) {
        // An unreadable (search-only) directory still lets the exact name through.
        if (exists(join(dir, component))) matches.emplace_back(component);
        return matches;
    }
    bool exact = false;
    while (const dirent* entry = ::readdir(handle.get())) {
        std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        if (entry_name == component) {
            exact = true;
        } else if (equal_ignoring_case(entry_name, component)) {
            matches.emplace_back(entry_name);
        }
    }
    std::sort(matches.begin(), matches.end());
    if (exact) matches.insert(matches.begin(), std::string(component));
    return matches;
}

DosNames::DosNames(std::string current_dir, const EnvLookup& env)
    : current_dir_(without_trailing_slashes(std::move(current_dir))) {
    size_t deepest = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> root = env(std::string("RELEVEL_DRIVE_") + letter);
        if (!root || root->empty()) continue;
        std::string path = *root;
        if (path[0] != '/') path = join(current_dir_, path);
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
        path = without_trailing_slashes(path);
        drive_roots_[letter] = path;
        bool holds_cwd = current_dir_ == path || path == "/" ||
                         current_dir_.starts_with(path + "/");
        if (holds_cwd && (current_drive_ == 0 || path.size() > deepest)) {
            current_drive_ = letter;
            deepest = path.size();
        }
    }
}

std::vector<std::string> DosNames::roots_for(const DosName& name) const {
    char drive = name.drive != 0 ? name.drive : current_drive_;
    if (name.drive != 0 && (drive < 'A' || drive > 'Z')) return {};
    auto mapped = drive != 0 ? drive_roots_.find(drive) : drive_roots_.end();
    if (mapped != drive_roots_.end()) {
        if (!name.rooted && drive == current_drive_) return {current_dir_};
        return {mapped->second};
    }
    if (!name.rooted) return {current_dir_};
    std::vector<std::string> ancestors;
    for (std::string dir = current_dir_;; dir = parent_of(dir)) {
        ancestors.push_back(dir);
        if (dir == "/") break;
    }
    return ancestors;
}

namespace {

// The root `..` may not leave for a resolution that starts at base.
std::string floor_for(const std::string& base, bool rooted, const std::string& current_dir,
                      const std::string& current_root) {
    if (rooted || base != current_dir) return base;
    return current_root;
}

}  // namespace

DosNames::Walk DosNames::walk_roots(const DosName& name, const std::vector<std::string>& roots,
                                    const std::vector<std::string>& dirs,
                                    const std::function<bool(const std::string&)>& leaf) const {
    auto current_root = drive_roots_.find(current_drive_);
    std::string current_floor = current_root != drive_roots_.end() ? current_root->second : "/";
    Walk result;
    size_t reached = 0;
    for (const std::string& root : roots) {
        if (!is_directory(root)) continue;
        result.any_root = true;
        std::string floor = floor_for(root, name.rooted, current_dir_, current_floor);
        if (walk(root, floor, dirs, 0, leaf, reached)) {
            result.found = true;
            break;
        }
    }
    result.reached_all = reached == dirs.size();
    return result;
}

Resolved DosNames::resolve(std::string_view dos_name) const {
    DosName name = parse_dos_name(dos_name);
    std::vector<std::string> roots = roots_for(name);
    if (roots.empty()) return {"", dos_err::path_not_found};
    if (name.components.empty()) return {"", dos_err::file_not_found};

    std::vector<std::string> dirs = name.components;
    std::string last = dirs.back();
    bool last_is_dir_step = last == "." || last == "..";
    if (!last_is_dir_step) dirs.pop_back();

    std::string found;
    auto leaf = [&](const std::string& dir) {
        if (last_is_dir_step) {
            found = dir;
            return true;
        }
        std::vector<std::string> matches = matching_entries(dir, last);
        if (matches.empty()) return false;
        found = join(dir, matches.front());
        return true;
    };
    Walk walked = walk_roots(name, roots, dirs, leaf);
    if (walked.found) return {found, 0};
    if (walked.any_root && walked.reached_all && !last_is_dir_step) {
        return {"", dos_err::file_not_found};
    }
    return {"", dos_err::path_not_found};
}

DosNames::Listing DosNames::list(std::string_view dos_name, const Lister& lister) const {
    DosName name = parse_dos_name(dos_name);
    std::vector<std::string> roots = roots_for(name);
    if (roots.empty()) return {{}, dos_err::path_not_found};
    std::vector<std::string> dirs = name.components;
    std::string last;
    if (!dirs.empty()) {
        last = dirs.back();
        dirs.pop_back();
    }
    Listing listing;
    auto leaf = [&](const std::string& dir) {
        listing.paths = lister(dir, last);
        return !listing.paths.empty();
    };
    Walk walked = walk_roots(name, roots, dirs, leaf);
    if (walked.found) return listing;
    listing.paths.clear();
    listing.error = walked.any_root && walked.reached_all ? dos_err::no_more_files
                                                          : dos_err::path_not_found;
    return listing;
}

}  // namespace relevel
