#pragma once
// A directory tree held in memory for the DOS-name rules: files and directories by their
// full host paths (`/` separated, with `/` or `X:/` roots), directories that can be
// searched but not listed, and files with other names: symbolic links to them and hard
// links.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos_emulation/dos_name_rules.h"

namespace relevel::fakes {

class MemoryDirectory final : public DirectoryAccess {
public:
    // Adds a file and every directory above it.
    void add_file(const std::string& path) {
        add_name(path, Identity{1, ids_.size() + 1, 1});
    }
    // A symbolic link to the file target, added before.
    void add_link(const std::string& link, const std::string& target) {
        add_name(link, ids_.at(target));
        links_to_[link] = target;
    }
    // Another name of the file target, added before: a hard link.
    void add_hard_link(const std::string& name, const std::string& target) {
        Identity id = ids_.at(target);
        ++id.links;
        for (auto& [path, other] : ids_)
            if (other.same_file(id)) other.links = id.links;
        add_name(name, id);
    }
    void search_only(const std::string& dir) { unlisted_.insert(dir); }

    std::optional<std::vector<std::string>> list(const std::string& dir) const override {
        if (kind(dir) != Kind::directory || unlisted_.count(dir)) return std::nullopt;
        std::vector<std::string> names;
        for (const auto& [path, k] : kinds_)
            if (path != dir && parent(path) == dir) names.push_back(path.substr(dir.back() == '/' ? dir.size() : dir.size() + 1));
        return names;
    }
    Kind kind(const std::string& path) const override {
        auto it = kinds_.find(path);
        return it == kinds_.end() ? Kind::missing : it->second;
    }
    std::optional<Identity> identity(const std::string& path) const override {
        auto it = ids_.find(path);
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> real_path(const std::string& path) const override {
        if (kind(path) == Kind::missing) return std::nullopt;
        auto link = links_to_.find(path);
        return link == links_to_.end() ? path : link->second;
    }

private:
    void add_name(const std::string& path, const Identity& id) {
        kinds_[path] = Kind::file;
        ids_[path] = id;
        for (std::string dir = parent(path); !dir.empty(); dir = parent(dir)) kinds_[dir] = Kind::directory;
    }

    // "C:/a" for "C:/a/b", "C:/" for "C:/a", "" for a root.
    static std::string parent(const std::string& path) {
        const std::size_t root = path.rfind(":/", 2) == 1 ? 3 : 1;
        if (path.size() <= root) return {};
        const std::size_t slash = path.rfind('/');
        return path.substr(0, slash < root ? root : slash);
    }

    std::map<std::string, Kind> kinds_;
    std::map<std::string, Identity> ids_;           // of files
    std::map<std::string, std::string> links_to_;   // symbolic links and their targets
    std::set<std::string> unlisted_;
};

}  // namespace relevel::fakes
