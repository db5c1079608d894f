#pragma once
// A directory tree held in memory for the DOS-name rules: files and directories by their
// full host paths (`/` separated, with `/` or `X:/` roots), and directories that can be
// searched but not listed.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosted_dos/dos_name_rules.h"

namespace relevel::fakes {

class MemoryDirectory final : public DirectoryAccess {
public:
    // Adds a file and every directory above it.
    void add_file(const std::string& path) {
        kinds_[path] = Kind::file;
        for (std::string dir = parent(path); !dir.empty(); dir = parent(dir)) kinds_[dir] = Kind::directory;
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

private:
    // "C:/a" for "C:/a/b", "C:/" for "C:/a", "" for a root.
    static std::string parent(const std::string& path) {
        const std::size_t root = path.rfind(":/", 2) == 1 ? 3 : 1;
        if (path.size() <= root) return {};
        const std::size_t slash = path.rfind('/');
        return path.substr(0, slash < root ? root : slash);
    }

    std::map<std::string, Kind> kinds_;
    std::set<std::string> unlisted_;
};

}  // namespace relevel::fakes
