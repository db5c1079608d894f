#pragma once
// Writing the user files the benchmarks run over, and the flip of their level names that
// lets every iteration do the same work.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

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

// ALLUSERS.DAT of `records` active users of record length r, every fourth carrying level_a.
inline void write_user_file(const std::filesystem::path& file, std::size_t records, std::size_t r) {
    fakes::AllusersSpec spec;
    spec.record_length = r;
    spec.users.reserve(records);
    for (std::size_t i = 0; i < records; ++i)
        spec.users.push_back({.name = "USER " + std::to_string(i + 1),
                              .level = i % 4 == 0 ? level_a : level_other});
    fakes::write_file(file.parent_path(), file.filename().string(), fakes::allusers_bytes(spec));
}

// A sparse ALLUSERS.DAT of `records` records of length r: the header, and a user carrying
// level_a in every `every`-th record; the other records read as zeros (active, no name).
inline void write_sparse_user_file(const std::filesystem::path& file, std::size_t records,
                                   std::size_t r, std::size_t every) {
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
        fakes::put_counted(rec, allusers_layout::level_offset, allusers_layout::level_width, level_a);
        put(rec, n * r);
    }
    if (::ftruncate(fd, static_cast<off_t>((records + 1) * r)) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot size " + file.string());
}

}  // namespace relevel::bench
