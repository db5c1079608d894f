#pragma once
// The floors the pass is measured against: programs that do the least the job needs on the
// same file, with no display. Each reads every record, rewrites the level field of each
// active record that carries the old level with one pwrite of the whole record (or, for
// the field-writing floor, of the level field alone), and, when durable, ends with one
// fsync. One reads each record with its own pread; the other reads the file in 1 MiB
// blocks. With early write-back, the floor starts the write-out of what it has rewritten
// (sync_file_range) each time that reaches a step, as the pass does.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel::bench {

// The record test and rewrite both floors share.
class FloorMatch {
public:
    FloorMatch(const std::string& from, const std::string& to)
        : from_(make_counted_field(from, allusers_layout::level_width)),
          to_(make_counted_field(to, allusers_layout::level_width)) {}

    // Rewrites the level field in place when the record carries the old level; true if so.
    bool convert(uint8_t* record) const {
        using namespace allusers_layout;
        const bool active = record[0] == 0 && record[1] == 0 && record[2] == 0 && record[3] == 0;
        const auto length = static_cast<uint8_t>(from_[0]);
        if (!active || record[user_name_offset] == 0 || record[level_offset] != length ||
            std::memcmp(record + level_offset + 1, from_.data() + 1, length) != 0)
            return false;
        std::memcpy(record + level_offset, to_.data(), to_.size());
        return true;
    }

private:
    std::string from_;
    std::string to_;
};

// How a floor writes: the whole record or the level field alone, and the step of early
// write-back (0 for none).
struct FloorWrites {
    bool field_only = false;
    std::size_t write_back_step = 0;
};

class FloorFile {
public:
    explicit FloorFile(const std::string& path, FloorWrites how = {})
        : path_(path), how_(how), fd_(::open(path.c_str(), O_RDWR)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    }
    ~FloorFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;

    // Writes the record (or its level field) back at `at`.
    void write(const uint8_t* record, std::size_t r, off_t at) {
        if (how_.field_only) {
            record += allusers_layout::level_offset;
            at += static_cast<off_t>(allusers_layout::level_offset);
            r = allusers_layout::level_field_length;
        }
        if (::pwrite(fd_, record, r, at) != static_cast<ssize_t>(r))
            throw std::runtime_error("cannot write " + path_);
        if (how_.write_back_step == 0) return;
        if (pending_end_ == pending_start_) pending_start_ = at;
        pending_end_ = at + static_cast<off_t>(r);
        // Up to the page the last write ends in, as the pass does.
        const off_t end = pending_end_ - pending_end_ % 4096;
        if (end < pending_start_ || end - pending_start_ < static_cast<off_t>(how_.write_back_step))
            return;
        ::sync_file_range(fd_, pending_start_, end - pending_start_, SYNC_FILE_RANGE_WRITE);
        pending_start_ = end;
    }
    void finish(bool durable) {
        if ((durable && ::fsync(fd_) != 0) || ::close(fd_) != 0)
            throw std::runtime_error("cannot flush " + path_);
        fd_ = -1;
    }
    int fd() const { return fd_; }

private:
    std::string path_;
    FloorWrites how_;
    int fd_;
    off_t pending_start_ = 0;  // the rewritten range whose write-out is not started yet
    off_t pending_end_ = 0;
};

// One pread per record.
inline void floor_record_reads(const std::string& path, std::size_t r, const FloorMatch& match,
                               bool durable, FloorWrites how = {}) {
    FloorFile file(path, how);
    std::vector<uint8_t> record(r);
    const auto length = static_cast<off_t>(r);
    for (off_t at = length;; at += length) {
        if (::pread(file.fd(), record.data(), r, at) != static_cast<ssize_t>(r)) break;
        if (match.convert(record.data())) file.write(record.data(), r, at);
    }
    file.finish(durable);
}

// Reads of 1 MiB (whole records), each record then taken from memory.
inline void floor_large_reads(const std::string& path, std::size_t r, const FloorMatch& match,
                              bool durable, FloorWrites how = {}) {
    FloorFile file(path, how);
    const std::size_t per_block = (std::size_t{1} << 20) / r;
    std::vector<uint8_t> block(per_block * r);
    for (off_t at = static_cast<off_t>(r);;) {
        const ssize_t n = ::pread(file.fd(), block.data(), block.size(), at);
        if (n < static_cast<ssize_t>(r)) break;
        const std::size_t whole = static_cast<std::size_t>(n) / r;
        for (std::size_t i = 0; i < whole; ++i) {
            uint8_t* record = block.data() + i * r;
            if (match.convert(record)) file.write(record, r, at + static_cast<off_t>(i * r));
        }
        at += static_cast<off_t>(whole * r);
    }
    file.finish(durable);
}

}  // namespace relevel::bench
