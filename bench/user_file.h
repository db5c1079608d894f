#pragma once
// Writing the user files the benchmarks run over, and the flip of their level names that
// lets every iteration do the same work.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "fakes/wildcat_fixture.h"
#include "wcdata/layouts.h"

namespace relevel::bench {

// The two level names the records carry; each iteration renames one to the other.
constexpr const char* level_a = "DONOR";
constexpr const char* level_b = "PATRON";
constexpr const char* level_other = "REGULAR";

using fakes::TempDir;

// The records of the pass figures: 32767 records (the most the record numbers reach) of
// 1024 bytes, about 32 MiB.
constexpr std::size_t pass_records = 32767;
constexpr std::size_t pass_record_length = 1024;

// MAKEWILD.DAT and SECLEVEL.DAT of a BBS in dir whose users lie in dir/USERS, where
// level_a has been renamed to level_b.
inline void write_bbs_files(const std::filesystem::path& dir) {
    fakes::write_file(dir, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(dir, "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{level_b, level_other, "SYSOP"}));
    std::filesystem::create_directories(dir / "USERS");
}

// ALLUSERS.DAT of `records` active users of record length r, every fourth carrying `level`.
inline void write_user_file(const std::filesystem::path& file, std::size_t records, std::size_t r,
                            const char* level = level_a) {
    fakes::AllusersSpec spec;
    spec.record_length = r;
    spec.users.reserve(records);
    for (std::size_t i = 0; i < records; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i + 1),
                              .level = i % 4 == 0 ? level : level_other});
    fakes::write_file(file.parent_path(), file.filename().string(), fakes::allusers_bytes(spec));
}

// A sparse ALLUSERS.DAT of `records` records of length r: the header, and a user carrying
// `level` in every `every`-th record; the other records read as zeros (active, no name).
inline void write_sparse_user_file(const std::filesystem::path& file, std::size_t records,
                                   std::size_t r, std::size_t every, const char* level = level_a) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    auto put = [&](const fakes::Bytes& b, std::size_t at) {
        if (::pwrite(fd, b.data(), b.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(b.size()))
            throw std::runtime_error("cannot write " + file.string());
    };
    fakes::Bytes header(allusers_layout::header_length, 0);
    fakes::put_word(header, allusers_layout::record_length_offset, static_cast<uint16_t>(r));
    put(header, 0);
    for (std::size_t n = 1; n <= records; n += every) {
        fakes::Bytes rec(allusers_layout::shortest_record, 0);
        fakes::put_counted(rec, allusers_layout::user_name_offset, allusers_layout::user_name_width,
                           "USER " + std::to_string(n));
        fakes::put_counted(rec, allusers_layout::level_offset, allusers_layout::level_width, level);
        put(rec, n * r);
    }
    if (::ftruncate(fd, static_cast<off_t>((records + 1) * r)) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot size " + file.string());
}

// A user file the whole-run figures are taken on.
struct Fixture {
    const char* name;     // as the summary shows it
    std::size_t records;
    std::size_t record_length;
    bool sparse;          // written sparse: a user in every fourth record, holes between
    int rounds;           // paired rounds: at least 25 for any ratio an aim reads
};

inline const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"32767 x 1024", 32767, 1024, false, 25},
        {"32767 x 135", 32767, 135, false, 25},
        {"1000 x 32767", 1000, 32767, false, 25},
        {"10 x 1024", 10, 1024, false, 51},
        {"32767 x 32767 sparse", 32767, 32767, true, 25},
    };
    return all;
}

// Writes the fixture's user file with every fourth user carrying `level`.
inline void write_fixture(const std::filesystem::path& file, const Fixture& f, const char* level) {
    if (f.sparse)
        write_sparse_user_file(file, f.records, f.record_length, 4, level);
    else
        write_user_file(file, f.records, f.record_length, level);
}

// A digest of a file's bytes that holes and zero words add nothing to, so a sparse file is
// read only where it holds data: the sum over its non-zero 8-byte words of a mix of the
// word and its place.
inline uint64_t content_digest(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    const off_t size = ::lseek(fd, 0, SEEK_END);
    std::vector<uint64_t> block(1 << 17);  // 1 MiB
    uint64_t sum = 0;
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0) break;  // only a hole up to the end
        const off_t hole = std::max<off_t>(::lseek(fd, data, SEEK_HOLE), data + 1);
        at = data - data % 8;
        while (at < hole) {
            const auto want = static_cast<std::size_t>(std::min<off_t>(
                static_cast<off_t>(block.size() * 8), (hole - at + 7) / 8 * 8));
            const ssize_t n = ::pread(fd, block.data(), want, at);
            if (n <= 0) break;
            const auto words = static_cast<std::size_t>(n + 7) / 8;
            if (n % 8) std::memset(reinterpret_cast<char*>(block.data()) + n, 0, 8 - n % 8);
            for (std::size_t i = 0; i < words; ++i) {
                if (block[i] == 0) continue;
                uint64_t z = block[i] + (static_cast<uint64_t>(at) / 8 + i) * 0x9E3779B97F4A7C15ull;
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                sum += z ^ (z >> 31);
            }
            at += n;
        }
    }
    ::close(fd);
    return sum;
}

}  // namespace relevel::bench
