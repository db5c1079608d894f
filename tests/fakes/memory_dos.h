#pragma once
// DOS services over files held in memory, with DOS's own results. Names are matched
// without regard to letter case, up to their NUL byte; "/" and "\" are the same
// separator. A directory exists when it was added or when some entry lies inside it.
// Searches match 8.3 names with the wildcards * and ?. A name has rivals when a test says
// so (rivals), and a file has other names when a test says so (hard_linked). Every service
// call is logged.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_services.h"

namespace relevel::fakes {

namespace attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t volume_label = 0x08;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
}  // namespace attr

// Offsets of the parts of the DOS find record that a search fills in.
namespace find_record {
constexpr int attribute = 0x15;
constexpr int size = 0x1A;
constexpr int name = 0x1E;  // 13 bytes, NUL-terminated
}  // namespace find_record

struct MemoryFile {
    std::string bytes;
    uint8_t attributes = attr::archive;
};

// One logged service call: its name ("open", "close", "read", "write", "move",
// "set_dta", "find_first", "find_next", "version", "get_vector", "set_vector",
// "close_all", "rivals", "other_names"), its main arguments and its result.
struct DosCall {
    std::string service;
    std::string name;       // open, find_first: the name without its NUL
    uint16_t handle = 0;    // open: the handle given; close, read, write, move: the one used
    uint16_t mode = 0;      // open: the mode byte; move: the method; find_first: attribute
    int64_t value = 0;      // read, write: the count asked; move: the offset
    DosResult result;
};

class MemoryDos : public DosServices {
public:
    // --- Setting up and looking at the files ---------------------------------------
    void add_file(std::string_view name, std::string bytes, uint8_t attributes = attr::archive) {
        files[key(name)] = MemoryFile{std::move(bytes), attributes};
    }
    void add_directory(std::string_view name) {
        files[key(name)] = MemoryFile{{}, attr::directory};
    }
    bool exists(std::string_view name) const { return files.count(key(name)) != 0; }
    std::string& bytes(std::string_view name) { return files.at(key(name)).bytes; }
    int open_count() const { return static_cast<int>(handles.size()); }
    bool is_open(uint16_t handle) const { return handles.count(handle) != 0; }
    // The names of the logged services, in order.
    std::vector<std::string> services() const {
        std::vector<std::string> out;
        for (const auto& c : log) out.push_back(c.service);
        return out;
    }
    int calls_of(std::string_view service) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const DosCall& c) { return c.service == service; }));
    }

    // --- DosServices ------------------------------------------------------------------
    void version(uint8_t& major, uint8_t& minor) override {
        begin("version");
        major = version_major;
        minor = version_minor;
        log.push_back({"version", {}, 0, 0, 0, {}});
    }

    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override {
        begin("open");
        DosCall call{"open", std::string(asciiz(name)), 0, mode, 0, {}};
        call.result = do_open(name, mode, call.handle);
        if (!call.result.failed) handle = call.handle;
        log.push_back(call);
        return call.result;
    }

    DosResult close(uint16_t handle) override {
        begin("close");
        DosResult r = handles.erase(handle) ? dos_ok() : dos_error(dos_err::invalid_handle);
        log.push_back({"close", {}, handle, 0, 0, r});
        return r;
    }

    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override {
        begin("read");
        DosResult r;
        auto h = handles.find(handle);
        if (h == handles.end()) {
            r = dos_error(dos_err::invalid_handle);
        } else if ((h->second.access) == 1) {
            r = dos_error(dos_err::access_denied);
        } else {
            const std::string& data = files.at(h->second.file).bytes;
            uint32_t pos = h->second.position;
            uint32_t n = pos >= data.size() ? 0 : std::min<uint32_t>(count, static_cast<uint32_t>(data.size()) - pos);
            if (n) std::memcpy(buffer, data.data() + pos, n);
            h->second.position = pos + n;
            moved = static_cast<uint16_t>(n);
        }
        log.push_back({"read", {}, handle, 0, count, r});
        return r;
    }

    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override {
        begin("write");
        DosResult r;
        auto h = handles.find(handle);
        if (h == handles.end()) {
            r = dos_error(dos_err::invalid_handle);
        } else if (h->second.access == 0) {
            r = dos_error(dos_err::access_denied);
        } else {
            std::string& data = files.at(h->second.file).bytes;
            uint32_t pos = h->second.position;
            if (count == 0) {
                data.resize(pos, '\0');  // a write of 0 bytes cuts or extends the file here
            } else {
                if (data.size() < pos + count) data.resize(pos + count, '\0');
                std::memcpy(data.data() + pos, buffer, count);
                h->second.position = pos + count;
            }
            moved = count;
        }
        log.push_back({"write", {}, handle, 0, count, r});
        return r;
    }

    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override {
        begin("move");
        DosResult r;
        auto h = handles.find(handle);
        if (h == handles.end()) {
            r = dos_error(dos_err::invalid_handle);
        } else if (method > 2) {
            r = dos_error(dos_err::invalid_function);
        } else {
            int64_t base = method == 0   ? 0
                           : method == 1 ? int64_t{h->second.position}
                                         : int64_t(files.at(h->second.file).bytes.size());
            // From the start, the offset is the position itself, an unsigned 32-bit number.
            int64_t p = method == 0 ? int64_t{static_cast<uint32_t>(offset)} : base + offset;
            if (p < 0 || p > int64_t{UINT32_MAX}) {
                r = dos_error(dos_err::negative_seek);
            } else {
                h->second.position = static_cast<uint32_t>(p);
                position = h->second.position;
            }
        }
        log.push_back({"move", {}, handle, method, offset, r});
        return r;
    }

    void set_transfer_area(FindArea* area) override {
        begin("set_dta");
        transfer_area = area;
        log.push_back({"set_dta", {}, 0, 0, 0, {}});
    }

    DosResult find_first(std::string_view name, uint16_t attribute) override {
        begin("find_first");
        matches.clear();
        next_match = 0;
        std::string k = key(name);
        std::string dir = directory_of(k);
        std::string pattern = fcb_form(k.substr(dir.size()));
        DosResult r;
        if (!dir.empty() && !directory_exists(dir.substr(0, dir.size() - 1))) {
            r = dos_error(dos_err::path_not_found);
        } else {
            for (const auto& [entry, file] : files) {
                if (directory_of(entry) != dir) continue;
                if (!attributes_match(file.attributes, static_cast<uint8_t>(attribute))) continue;
                if (!fcb_match(pattern, fcb_form(entry.substr(dir.size())))) continue;
                matches.push_back(entry);
            }
            r = matches.empty() ? dos_error(dos_err::no_more_files) : next_into_area();
        }
        log.push_back({"find_first", std::string(asciiz(name)), 0, attribute, 0, r});
        return r;
    }

    DosResult find_next() override {
        begin("find_next");
        DosResult r = next_into_area();
        log.push_back({"find_next", {}, 0, 0, 0, r});
        return r;
    }

    CriticalErrorHandler* critical_vector() override {
        begin("get_vector");
        log.push_back({"get_vector", {}, 0, 0, 0, {}});
        return vector24;
    }
    void set_critical_vector(CriticalErrorHandler* handler) override {
        begin("set_vector");
        vector24 = handler;
        log.push_back({"set_vector", {}, 0, 0, 0, {}});
    }
    void close_all_files() override {
        begin("close_all");
        ++close_all_calls;
        log.push_back({"close_all", {}, 0, 0, 0, {}});
    }
    bool name_has_rivals(std::string_view name, char& drive) override {
        begin("rivals");
        auto r = rivals.find(key(name));
        log.push_back({"rivals", std::string(asciiz(name)), 0, 0, 0, {}});
        if (r == rivals.end()) return false;
        drive = r->second;
        return true;
    }
    bool file_has_other_names(std::string_view name) override {
        begin("other_names");
        log.push_back({"other_names", std::string(asciiz(name)), 0, 0, 0, {}});
        return hard_linked.count(key(name)) != 0;
    }
    bool drive_is_set(char drive) override { return set_drives.count(drive) != 0; }
    char unmapped_drive(std::string_view name) override {
        begin("unmapped_drive");
        log.push_back({"unmapped_drive", std::string(asciiz(name)), 0, 0, 0, {}});
        auto d = unmapped_drives.find(key(name));
        return d == unmapped_drives.end() ? 0 : d->second;
    }

    // --- State, open to the tests -------------------------------------------------------
    struct OpenFile {
        std::string file;
        uint32_t position = 0;
        uint8_t access = 0;
    };
    std::map<std::string, MemoryFile> files;  // by key(): upper case, "\" separators
    std::map<uint16_t, OpenFile> handles;
    int max_handles = 15;                     // handles 5 to 19
    uint8_t version_major = 5;
    uint8_t version_minor = 0;
    FindArea* transfer_area = nullptr;
    CriticalErrorHandler* vector24 = nullptr;  // nullptr: the platform's own
    int close_all_calls = 0;
    std::map<std::string, char> rivals;  // by key(): names with rivals, and the drive to set
    std::set<std::string> hard_linked;   // by key(): files with other names (hard links)
    std::set<char> set_drives;           // drives a host setting maps
    std::map<std::string, char> unmapped_drives;  // by key(): names on a drive no folder stands for
    std::vector<DosCall> log;
    // Called at the start of every service with its name; may look at the state or throw.
    std::function<void(std::string_view)> before_call;

    // The name up to its first NUL byte.
    static std::string_view asciiz(std::string_view name) {
        return name.substr(0, std::min(name.find('\0'), name.size()));
    }
    static std::string key(std::string_view name) {
        std::string k(asciiz(name));
        for (char& c : k) {
            if (c == '/') c = '\\';
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return k;
    }

private:
    void begin(std::string_view service) {
        if (before_call) before_call(service);
    }

    DosResult do_open(std::string_view name, uint8_t mode, uint16_t& handle) {
        std::string k = key(name);
        auto f = files.find(k);
        if (f == files.end()) {
            std::string dir = directory_of(k);
            if (!dir.empty() && !directory_exists(dir.substr(0, dir.size() - 1)))
                return dos_error(dos_err::path_not_found);
            return dos_error(dos_err::file_not_found);
        }
        uint8_t access = mode & 0x07;
        if (access > 2) return dos_error(dos_err::invalid_access_code);
        if (f->second.attributes & (attr::directory | attr::volume_label))
            return dos_error(dos_err::access_denied);
        if (access != 0 && (f->second.attributes & attr::read_only))
            return dos_error(dos_err::access_denied);
        if (static_cast<int>(handles.size()) >= max_handles)
            return dos_error(dos_err::too_many_open_files);
        uint16_t h = 5;
        while (handles.count(h)) ++h;
        handles[h] = OpenFile{k, 0, access};
        handle = h;
        return dos_ok();
    }

    DosResult next_into_area() {
        if (next_match >= matches.size()) return dos_error(dos_err::no_more_files);
        const std::string& entry = matches[next_match++];
        if (transfer_area) {
            const MemoryFile& f = files.at(entry);
            uint8_t* b = transfer_area->bytes;
            b[find_record::attribute] = f.attributes;
            uint32_t size = static_cast<uint32_t>(f.bytes.size());
            for (int i = 0; i < 4; ++i) b[find_record::size + i] = static_cast<uint8_t>(size >> (8 * i));
            std::string base = entry.substr(directory_of(entry).size()).substr(0, 12);
            std::memset(b + find_record::name, 0, 13);
            std::memcpy(b + find_record::name, base.data(), base.size());
        }
        return dos_ok();
    }

    // "C:\WC\" for "C:\WC\USERS.DAT", "C:" for "C:USERS.DAT", "" for "USERS.DAT".
    static std::string directory_of(const std::string& k) {
        auto p = k.find_last_of("\\:");
        return p == std::string::npos ? std::string() : k.substr(0, p + 1);
    }
    bool directory_exists(const std::string& dir) const {
        if (dir.empty() || dir.back() == ':') return true;
        auto d = files.find(dir);
        if (d != files.end()) return (d->second.attributes & attr::directory) != 0;
        std::string prefix = dir + "\\";
        return std::any_of(files.begin(), files.end(),
                           [&](const auto& e) { return e.first.rfind(prefix, 0) == 0; });
    }
    // Normal entries always match; hidden, system and directory entries only when the
    // attribute asks for them; the volume label only when bit 3 is set.
    static bool attributes_match(uint8_t entry, uint8_t search) {
        if (entry & attr::volume_label) return (search & attr::volume_label) != 0;
        uint8_t special = entry & (attr::hidden | attr::system | attr::directory);
        return (special & ~search) == 0;
    }
    // The 11-character blank-padded name and extension, * filled out with ?.
    static std::string fcb_form(const std::string& base) {
        std::string out(11, ' ');
        auto dot = base.find('.');
        auto fill = [&](std::string_view part, int at, int width) {
            for (int i = 0; i < width && i < static_cast<int>(part.size()); ++i) {
                if (part[i] == '*') {
                    for (int j = i; j < width; ++j) out[at + j] = '?';
                    return;
                }
                out[at + i] = part[i];
            }
        };
        std::string_view b(base);
        fill(b.substr(0, dot), 0, 8);
        if (dot != std::string::npos) fill(b.substr(dot + 1), 8, 3);
        return out;
    }
    static bool fcb_match(const std::string& pattern, const std::string& name) {
        for (int i = 0; i < 11; ++i)
            if (pattern[i] != '?' && pattern[i] != name[i]) return false;
        return true;
    }

    std::vector<std::string> matches;
    std::size_t next_match = 0;
};

}  // namespace relevel::fakes
