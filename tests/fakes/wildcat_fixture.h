#pragma once
// Builds the bytes of MAKEWILD.DAT, SECLEVEL.DAT and ALLUSERS.DAT for the tests, field by
// field from the layouts, with a knob for every odd case, and writes them into a directory.
//
// Bytes the program does not read are filled with a pattern that depends on the file
// offset (filler_byte), so a test can tell whether anything outside the fields changed.
//
//   auto bytes = fakes::allusers_bytes({.record_length = 256,
//                                       .users = {{.name = "JOHN DOE", .level = "NEWUSER"}}});
//   fakes::write_file(dir, "ALLUSERS.DAT", bytes);   // or "allusers.dat" for a lower-case disk
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wcdata/layouts.h"

namespace relevel::fakes {

using Bytes = std::vector<uint8_t>;

// The pattern byte at a file offset: never a space, so it differs from the buffer's fill.
inline uint8_t filler_byte(std::size_t offset) {
    auto b = static_cast<uint8_t>((offset * 37 + 11) & 0xFF);
    return b == ' ' ? uint8_t{0xA5} : b;
}

inline Bytes filled(std::size_t size, std::size_t base_offset = 0) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = filler_byte(base_offset + i);
    return out;
}

// Puts a counted field at offset: the length byte (text's length unless `length` is given),
// then the text padded with `pad` (cut) to width bytes. Bytes past the end of out are dropped.
inline void put_counted(Bytes& out, std::size_t offset, std::size_t width, std::string_view text,
                        std::optional<uint8_t> length = std::nullopt, uint8_t pad = ' ') {
    auto put = [&](std::size_t at, uint8_t b) {
        if (at < out.size()) out[at] = b;
    };
    put(offset, length ? *length : static_cast<uint8_t>(text.size()));
    for (std::size_t i = 0; i < width; ++i)
        put(offset + 1 + i, i < text.size() ? static_cast<uint8_t>(text[i]) : pad);
}

inline void put_word(Bytes& out, std::size_t offset, uint16_t v) {
    if (offset < out.size()) out[offset] = static_cast<uint8_t>(v & 0xFF);
    if (offset + 1 < out.size()) out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

inline void put_long(Bytes& out, std::size_t offset, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        if (offset + i < out.size()) out[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

// Cuts or extends (with filler) a file image to size bytes.
inline void resize_file(Bytes& out, std::size_t size) {
    std::size_t old = out.size();
    out.resize(size);
    for (std::size_t i = old; i < size; ++i) out[i] = filler_byte(i);
}

// ---- MAKEWILD.DAT ----------------------------------------------------------------------

struct MakewildSpec {
    std::string bbs_name = "THE TEST BBS";
    std::optional<uint8_t> bbs_name_length = std::nullopt;  // overrides the name's length byte
    std::string user_dir = "C:\\WC30\\";
    std::optional<uint8_t> user_dir_length = std::nullopt;  // overrides the directory's length byte
    std::size_t size = makewild_layout::block_length;  // file size: cut below 256, filler above
};

inline Bytes makewild_bytes(const MakewildSpec& spec = {}) {
    using namespace makewild_layout;
    Bytes out = filled(block_length);
    put_counted(out, bbs_name_offset, bbs_name_width, spec.bbs_name, spec.bbs_name_length);
    put_counted(out, user_dir_offset, user_dir_width, spec.user_dir, spec.user_dir_length);
    resize_file(out, spec.size);
    return out;
}

// ---- SECLEVEL.DAT ----------------------------------------------------------------------

struct LevelSpec {
    std::string name = {};
    std::optional<uint8_t> length = std::nullopt;  // overrides the name's length byte
};

struct SeclevelSpec {
    std::vector<LevelSpec> levels = {};
    // Bytes to cut from the end of the last record (a partial final record), 0 for none.
    std::size_t cut_last = 0;
};

inline Bytes seclevel_bytes(const SeclevelSpec& spec) {
    using namespace seclevel_layout;
    Bytes out = filled(spec.levels.size() * record_length);
    for (std::size_t i = 0; i < spec.levels.size(); ++i)
        put_counted(out, i * record_length + name_offset, name_width, spec.levels[i].name,
                    spec.levels[i].length);
    out.resize(out.size() - std::min(spec.cut_last, out.size()));
    return out;
}

inline Bytes seclevel_bytes(const std::vector<std::string>& names) {
    SeclevelSpec spec;
    for (const auto& n : names) spec.levels.push_back({n, std::nullopt});
    return seclevel_bytes(spec);
}

// ---- ALLUSERS.DAT ----------------------------------------------------------------------

struct UserSpec {
    int32_t status = 0;  // 0 active, anything else inactive
    std::string name = "JOHN DOE";
    std::optional<uint8_t> name_length = std::nullopt;   // overrides the name's length byte
    std::string level = "NEWUSER";
    std::optional<uint8_t> level_length = std::nullopt;  // overrides the level's length byte
};

struct AllusersSpec {
    // Record length of the records in the file; also the header's word unless
    // length_word is given (e.g. 0x8000, which the reader takes as 256).
    std::size_t record_length = 256;
    std::optional<uint16_t> length_word = std::nullopt;
    std::vector<UserSpec> users = {};  // records 1, 2, 3, ...
    // Bytes of one more record after the last whole one (a partial record), 0 for none.
    std::size_t partial_tail = 0;
    // When given, the file is cut or extended to this size after building (short headers).
    std::optional<std::size_t> size = std::nullopt;
};

// Offset of record n (1-based; 0 is the header's place) in a file of record length r.
inline std::size_t user_record_offset(std::size_t n, std::size_t r) { return n * r; }

inline Bytes allusers_bytes(const AllusersSpec& spec) {
    using namespace allusers_layout;
    const std::size_t r = spec.record_length;
    std::size_t size = std::max(header_length, r * (spec.users.size() + 1)) + spec.partial_tail;
    Bytes out = filled(size);
    for (std::size_t i = 0; i < spec.users.size(); ++i) {
        const UserSpec& u = spec.users[i];
        std::size_t base = user_record_offset(i + 1, r);
        // Fields are written only inside the record, whatever its length.
        Bytes rec(out.begin() + static_cast<std::ptrdiff_t>(base),
                  out.begin() + static_cast<std::ptrdiff_t>(base + r));
        put_long(rec, status_offset, u.status);
        put_counted(rec, user_name_offset, user_name_width, u.name, u.name_length);
        put_counted(rec, level_offset, level_width, u.level, u.level_length);
        std::copy(rec.begin(), rec.end(), out.begin() + static_cast<std::ptrdiff_t>(base));
    }
    put_word(out, record_length_offset,
             spec.length_word ? *spec.length_word : static_cast<uint16_t>(r));
    if (spec.size) resize_file(out, *spec.size);
    return out;
}

// The bytes of record n (1-based) of a user file image of record length r.
inline Bytes user_record(const Bytes& file, std::size_t n, std::size_t r) {
    std::size_t from = std::min(file.size(), user_record_offset(n, r));
    std::size_t to = std::min(file.size(), from + r);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(from),
                 file.begin() + static_cast<std::ptrdiff_t>(to));
}

// ---- Files -----------------------------------------------------------------------------

inline void write_file(const std::filesystem::path& dir, const std::string& name,
                       const Bytes& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A whole BBS: MAKEWILD.DAT and SECLEVEL.DAT in main_dir, ALLUSERS.DAT in user_dir.
// The MAKEWILD.DAT contents name the directory as the program will see it; user_dir is
// where the file really goes on this machine.
struct BbsSpec {
    MakewildSpec makewild;
    SeclevelSpec seclevel;
    AllusersSpec allusers;
};

inline void write_bbs(const std::filesystem::path& main_dir, const std::filesystem::path& user_dir,
                      const BbsSpec& spec) {
    write_file(main_dir, "MAKEWILD.DAT", makewild_bytes(spec.makewild));
    write_file(main_dir, "SECLEVEL.DAT", seclevel_bytes(spec.seclevel));
    write_file(user_dir, "ALLUSERS.DAT", allusers_bytes(spec.allusers));
}

}  // namespace relevel::fakes
