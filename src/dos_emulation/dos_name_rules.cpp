#include "dos_emulation/dos_name_rules.h"

#include <algorithm>

#include "platform/dos_services.h"

namespace relevel {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// The length of the file-system root a host path starts with: `/`, or `X:/` on hosts
// with drive letters; 0 for none.
std::size_t root_length(std::string_view path) {
    if (!path.empty() && path[0] == '/') return 1;
    if (path.size() >= 3 && path[1] == ':' && path[2] == '/') return 3;
    return 0;
}

std::string parent_of(const std::string& dir) {
    const std::size_t root = root_length(dir);
    if (dir.size() <= root) return dir;
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return dir;
    return dir.substr(0, std::max(slash, root));
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > std::max<std::size_t>(root_length(path), 1) && path.back() == '/')
        path.pop_back();
    return path;
}

bool is_within(const std::string& path, const std::string& root) {
    if (path == root) return true;
    if (!root.empty() && root.back() == '/') return path.starts_with(root);
    return path.starts_with(root + "/");
}

// The spellings of a component DOS looks for: its DOS form, or none.
std::vector<std::string> spellings_of(std::string_view component) {
    std::vector<std::string> out;
    if (std::optional<std::string> form = dos_form(component)) out.push_back(std::move(*form));
    return out;
}

// The trailing parts of a rooted name's components, the shortest first: the last
// component alone, then with each folder before it, up to all but the first (a name at
// the root has only its last component).
std::vector<DosName> trailing_parts(const std::vector<std::string>& components) {
    std::vector<DosName> parts;
    const std::size_t count = components.size();
    for (std::size_t n = 1; n <= count && (n == 1 || n < count); ++n) {
        DosName part;
        part.components.assign(components.end() - static_cast<std::ptrdiff_t>(n), components.end());
        parts.push_back(std::move(part));
    }
    return parts;
}

bool part_match(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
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
    std::size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

void add_once(std::vector<std::string>& paths, std::string path) {
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(std::move(path));
}

// Host files told apart by what they are: by identity where the host gives one, else by
// path.
class DistinctFiles {
public:
    explicit DistinctFiles(const DosNameRules& names) : names_(names) {}
    // Adds the file of path; true when it is another file than any added before.
    bool add(const std::string& path) {
        const std::optional<DirectoryAccess::Identity> id = names_.identity(path);
        for (const Seen& seen : seen_) {
            if (id && seen.id ? id->same_file(*seen.id) : !id && !seen.id && path == seen.path)
                return false;
        }
        seen_.push_back({id, path});
        return true;
    }
    std::size_t count() const { return seen_.size(); }

private:
    struct Seen {
        std::optional<DirectoryAccess::Identity> id;
        std::string path;
    };
    const DosNameRules& names_;
    std::vector<Seen> seen_;
};

}  // namespace

DosName parse_dos_name(std::string_view name) {
    std::size_t nul = name.find('\0');
    if (nul != std::string_view::npos) name = name.substr(0, nul);
    DosName parsed;
    if (name.size() >= 2 && name[1] == ':') {
        parsed.drive = upper(name[0]);
        name.remove_prefix(2);
    }
    parsed.rooted = !name.empty() && is_separator(name[0]);
    std::vector<std::string>& components = parsed.components;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !is_separator(name[end])) ++end;
        std::string_view component = name.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // By the text, as DOS takes it: back over the component before; at the root
            // of a rooted name, nowhere; at the start of a relative one, up from the
            // current directory (walk).
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (!parsed.rooted) {
                components.emplace_back(component);
            }
            continue;
        }
        // One dot, the last character: an empty extension.
        if (component.find('.') == component.size() - 1) component.remove_suffix(1);
        components.emplace_back(component);
    }
    return parsed;
}

std::optional<std::string> dos_form(std::string_view component) {
    constexpr std::size_t base_limit = 8;
    constexpr std::size_t extension_limit = 3;
    if (component == "." || component == "..") return std::string(component);
    std::string name;
    for (char c : component)
        if (c != ' ') name += c;
    const std::size_t dot = name.find('.');
    if (name.empty() || (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos))
        return std::nullopt;
    if (dot == std::string::npos) return name.substr(0, base_limit);
    return name.substr(0, std::min(dot, base_limit)) + '.' + name.substr(dot + 1, extension_limit);
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    std::string_view pattern_base, pattern_ext, name_base, name_ext;
    split_extension(pattern, pattern_base, pattern_ext);
    split_extension(name, name_base, name_ext);
    return part_match(pattern_base, name_base) && part_match(pattern_ext, name_ext);
}

std::string join_host_path(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// One walk over the directory components of a name.
struct DosNameRules::Walk {
    // A walk to the folder of name's last component; to the folder it names when that is
    // `..`.
    explicit Walk(const DosName& name) : dirs(name.components) {
        up_last = !dirs.empty() && dirs.back() == "..";
        if (dirs.empty() || up_last) return;
        last = dirs.back();
        dirs.pop_back();
    }
    bool last_is_dir_step() const { return up_last; }

    std::vector<std::string> dirs;  // the directory components
    std::string last;               // the last component, unless it is `..`
    bool up_last = false;           // the last component is `..`: dirs keeps it
    std::string floor;              // the directory `..` may not leave
    // Gets a directory that every directory component led to; true when it took it.
    std::function<bool(const std::string&)> leaf;
    // Go on with the other matches and spellings of a component after one led to a taken
    // leaf: every entry the name could mean is visited.
    bool every_match = false;
    bool any_root = false;      // some root was a directory
    std::size_t reached = 0;    // the most directory components any attempt got through
    std::vector<std::string> twins;  // letter-case twins no directory component took
};

DosNameRules::DosNameRules(std::string current_dir, std::map<char, std::string> drive_roots,
                           std::unique_ptr<DirectoryAccess> access)
    : current_dir_(without_trailing_slashes(std::move(current_dir))), access_(std::move(access)) {
    std::size_t deepest = 0;
    for (auto& [letter, root] : drive_roots) {
        std::string path = without_trailing_slashes(root);
        if (is_within(current_dir_, path) && (current_drive_ == 0 || path.size() > deepest)) {
            current_drive_ = letter;
            deepest = path.size();
        }
        drive_roots_[letter] = std::move(path);
    }
    current_letter_ = current_drive_ != 0 ? current_drive_ : drive_roots_.count('C') ? 0 : 'C';
}

char DosNameRules::unmapped_drive(const DosName& name) const {
    const char d = name.drive;
    if (d < 'A' || d > 'Z' || d == current_letter_ || drive_roots_.count(d)) return 0;
    return d;
}

char DosNameRules::unmapped_drive(std::string_view dos_name) const {
    return unmapped_drive(parse_dos_name(dos_name));
}

bool DosNameRules::root_is_guessed(const DosName& name) const {
    const char drive = name.drive != 0 ? name.drive : current_drive_;
    return name.rooted && drive_roots_.find(drive) == drive_roots_.end() &&
           unmapped_drive(name) == 0;
}

std::optional<std::string> DosNameRules::drive_root(char drive) const {
    auto mapped = drive_roots_.find(drive);
    if (mapped == drive_roots_.end()) return std::nullopt;
    return mapped->second;
}

std::vector<std::string> DosNameRules::roots_for(const DosName& name) const {
    char drive = name.drive != 0 ? name.drive : current_drive_;
    if (name.drive != 0 && (drive < 'A' || drive > 'Z')) return {};
    // No folder can be guessed for a drive that is not the current folder's.
    if (unmapped_drive(name) != 0) return {};
    auto mapped = drive != 0 ? drive_roots_.find(drive) : drive_roots_.end();
    if (mapped != drive_roots_.end()) {
        if (!name.rooted && drive == current_drive_) return {current_dir_};
        return {mapped->second};
    }
    if (!name.rooted) return {current_dir_};
    std::vector<std::string> ancestors;
    for (std::string dir = current_dir_;; dir = parent_of(dir)) {
        ancestors.push_back(dir);
        if (parent_of(dir) == dir) break;
    }
    return ancestors;
}

std::vector<std::string> DosNameRules::matching_entries(const std::string& dir,
                                                        std::string_view spelling, bool every,
                                                        std::vector<std::string>& twins) const {
    std::vector<std::string> matches;
    std::optional<std::vector<std::string>> names = access_->list(dir);
    if (!names) {
        // A search-only directory still lets the exact name through.
        if (access_->kind(join_host_path(dir, spelling)) != DirectoryAccess::Kind::missing)
            matches.emplace_back(spelling);
        return matches;
    }
    bool exact = false;
    for (const std::string& entry : *names) {
        if (entry == spelling) {
            exact = true;
        } else if (equal_ignoring_case(entry, spelling)) {
            matches.push_back(entry);
        }
    }
    std::sort(matches.begin(), matches.end());
    if (!every && matches.size() > 1) {
        // Twins: DOS could mean any of them.
        for (const std::string& twin : matches) twins.push_back(join_host_path(dir, twin));
        matches.clear();
    }
    if (exact) matches.insert(matches.begin(), std::string(spelling));
    return matches;
}

std::vector<std::string> DosNameRules::matching_names(const std::string& dir,
                                                      std::string_view pattern,
                                                      std::vector<std::string>* twins) const {
    const std::vector<std::string> spellings = spellings_of(pattern);
    std::vector<std::string> out;
    if (!has_wildcards(pattern)) {
        std::vector<std::string> met;
        for (const std::string& s : spellings) {
            for (std::string& entry : matching_entries(dir, s, false, twins ? *twins : met))
                add_once(out, std::move(entry));
        }
        return out;
    }
    std::optional<std::vector<std::string>> names = access_->list(dir);
    if (!names) return out;
    for (const std::string& entry : *names) {
        if (std::any_of(spellings.begin(), spellings.end(),
                        [&](const std::string& s) { return dos_wildcard_match(s, entry); }))
            out.push_back(entry);
    }
    return out;
}

bool DosNameRules::walk(Walk& w, const std::string& dir, std::size_t i) const {
    w.reached = std::max(w.reached, i);
    if (i == w.dirs.size()) return w.leaf(dir);
    const std::string& comp = w.dirs[i];
    if (comp == "..") return walk(w, dir.size() <= w.floor.size() ? dir : parent_of(dir), i + 1);
    bool took = false;
    for (const std::string& spelling : spellings_of(comp)) {
        for (const std::string& entry : matching_entries(dir, spelling, w.every_match, w.twins)) {
            std::string path = join_host_path(dir, entry);
            if (access_->kind(path) == DirectoryAccess::Kind::directory && walk(w, path, i + 1)) {
                took = true;
                if (!w.every_match) break;
            }
        }
        if (took && !w.every_match) return true;
    }
    return took;
}

void DosNameRules::walk_roots(Walk& w, const DosName& name,
                              const std::vector<std::string>& roots) const {
    // A relative name under the current directory may go up to the current drive's root.
    auto current_root = drive_roots_.find(current_drive_);
    const std::string current_floor = current_root != drive_roots_.end()
                                          ? current_root->second
                                          : current_dir_.substr(0, root_length(current_dir_));
    for (const std::string& root : roots) {
        if (access_->kind(root) != DirectoryAccess::Kind::directory) continue;
        w.any_root = true;
        w.floor = name.rooted || root != current_dir_ ? root : current_floor;
        if (walk(w, root, 0) && !w.every_match) return;
    }
}

Resolved DosNameRules::resolve(std::string_view dos_name) const {
    const DosName name = parse_dos_name(dos_name);
    std::vector<std::string> roots = roots_for(name);
    if (roots.empty()) return {"", dos_err::path_not_found};
    if (name.components.empty()) return {"", dos_err::file_not_found};

    Walk w(name);
    std::string found;
    w.leaf = [&](const std::string& dir) {
        if (w.last_is_dir_step()) {
            found = dir;
            return true;
        }
        for (const std::string& spelling : spellings_of(w.last)) {
            std::vector<std::string> matches = matching_entries(dir, spelling, false, w.twins);
            if (!matches.empty()) {
                found = join_host_path(dir, matches.front());
                return true;
            }
        }
        return false;
    };
    walk_roots(w, name, roots);
    if (!found.empty()) return {found, 0};
    if (other_view_) {
        Resolved there = other_view_->resolve(dos_name);
        if (there.error == 0) return there;
    }
    const uint16_t error = w.any_root && w.reached == w.dirs.size() && !w.last_is_dir_step()
                               ? dos_err::file_not_found
                               : dos_err::path_not_found;
    return {"", error, std::move(w.twins)};
}

std::vector<std::string> DosNameRules::entries_under(const DosName& name,
                                                     const std::string& root) const {
    Walk w(name);
    w.every_match = true;
    std::vector<std::string> paths;
    // Every entry the name's last component meets in dir: each name that differs from it
    // only in letter case too, which a DOS emulator may take instead.
    w.leaf = [&](const std::string& dir) {
        if (w.last_is_dir_step()) {
            add_once(paths, dir);
            return true;
        }
        bool any = false;
        for (const std::string& spelling : spellings_of(w.last)) {
            for (const std::string& match : matching_entries(dir, spelling, true, w.twins)) {
                add_once(paths, join_host_path(dir, match));
                any = true;
            }
        }
        return any;
    };
    walk_roots(w, name, {root});
    return paths;
}

// The rule: a name's candidates are the files it leads to under each root it may have
// (every ancestor of the current folder when the root is guessed), and under the current
// folder each trailing part of a rooted name (a copy of the BBS folder, or of its drive,
// finds its own file by those). On a mapped drive only the shortest trailing part found
// counts. Files under one root that differ only in letter case are rivals no drive
// setting settles.
DosNameRules::Candidates DosNameRules::candidates(std::string_view dos_name) const {
    Candidates result;
    const DosName name = parse_dos_name(dos_name);
    const char drive = name.drive != 0 ? name.drive : current_letter_;
    result.drive = drive != 0 ? drive : 'C';
    std::vector<std::string> roots = roots_for(name);
    if (roots.empty() || name.components.empty()) return result;

    DistinctFiles files(*this);
    // Takes the entries found under one root.
    auto take = [&](const std::vector<std::string>& paths) {
        DistinctFiles here(*this);
        for (const std::string& p : paths) {
            if (files.add(p)) result.paths.push_back(p);
            here.add(p);
        }
        if (here.count() > 1) result.drive_settles = false;
    };
    for (const std::string& root : roots) take(entries_under(name, root));

    if (name.rooted && !result.paths.empty()) {
        const bool guessed = root_is_guessed(name);
        for (const DosName& part : trailing_parts(name.components)) {
            const std::vector<std::string> found = entries_under(part, current_dir_);
            take(found);
            if (!guessed && !found.empty()) break;
        }
    }
    if (other_view_) {
        const Candidates there = other_view_->candidates(dos_name);
        for (const std::string& p : there.paths) {
            if (files.add(p)) result.paths.push_back(p);
        }
        result.drive_settles = result.drive_settles && there.drive_settles;
    }
    return result;
}

DosNameRules::Listing DosNameRules::list(std::string_view dos_name, const Lister& lister) const {
    const DosName name = parse_dos_name(dos_name);
    std::vector<std::string> roots = roots_for(name);
    if (roots.empty()) return {{}, dos_err::path_not_found};
    Walk w(name);
    Listing listing;
    w.leaf = [&](const std::string& dir) {
        listing.paths = lister(dir, w.last, w.twins);
        return !listing.paths.empty();
    };
    walk_roots(w, name, roots);
    if (!listing.paths.empty()) return listing;
    if (other_view_) {
        Listing there = other_view_->list(dos_name, lister);
        if (there.error == 0) return there;
    }
    listing.error = w.any_root && w.reached == w.dirs.size() ? dos_err::no_more_files
                                                             : dos_err::path_not_found;
    listing.twins = std::move(w.twins);
    return listing;
}

}  // namespace relevel
