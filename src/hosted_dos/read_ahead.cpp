#include "hosted_dos/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace relevel {

ReadAhead::ReadAhead(Reader reader, Clock clock)
    : reader_(std::move(reader)), clock_(std::move(clock)) {}

std::optional<std::size_t> ReadAhead::read(uint64_t offset, uint8_t* out, std::size_t count) {
    const std::optional<std::size_t> n = hold(offset, count);
    if (n) copy_held(offset, out, *n);
    return n;
}

std::optional<std::size_t> ReadAhead::hold(uint64_t offset, std::size_t count) {
    const bool follows_on = next_ == offset;
    next_ = offset + count;
    if (count > largest_read) return std::nullopt;
    const bool held = holds(offset, count);
    if (!held || clock_() - filled_at_ > max_age_ms) {
        if (!held && !follows_on) return std::nullopt;
        if (offset >= failed_start_ && offset < failed_end_) return std::nullopt;
        if (!fill(offset)) return std::nullopt;
    }
    // A file read again may have become shorter than offset: it holds nothing there, and
    // the bytes left in the buffer past its new end are never served.
    const uint64_t end = start_ + size_;
    return offset < end ? std::min<uint64_t>(count, end - offset) : 0;
}

void ReadAhead::copy_held(uint64_t offset, uint8_t* out, std::size_t count) const {
    if (count > 0) std::memcpy(out, data_.get() + (offset - start_), count);
}

void ReadAhead::written(uint64_t offset, const uint8_t* data, std::size_t count) {
    const uint64_t end = start_ + size_;
    if (at_end_ && offset + count > end) {
        drop();  // the file has grown past the end the buffer holds
        return;
    }
    const uint64_t from = std::max(offset, start_);
    const uint64_t to = std::min(offset + count, end);
    if (from < to) std::memcpy(data_.get() + (from - start_), data + (from - offset), to - from);
}

bool ReadAhead::holds(uint64_t offset, std::size_t count) const {
    if (offset < start_) return false;
    const uint64_t end = start_ + size_;
    return offset + count <= end || (at_end_ && offset <= end);
}

bool ReadAhead::fill(uint64_t offset) {
    drop();
    if (!data_) data_.reset(new uint8_t[capacity]);
    const uint64_t start = offset - offset % alignment;
    std::size_t got = 0;
    bool at_end = false;
    while (got < capacity) {
        const int64_t n = reader_(start + got, data_.get() + got, capacity - got);
        if (n < 0) {
            failed_start_ = start;
            failed_end_ = start + capacity;
            return false;
        }
        if (n == 0) {
            at_end = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    start_ = start;
    size_ = got;
    at_end_ = at_end;
    filled_at_ = clock_();
    return true;
}

void ReadAhead::drop() {
    size_ = 0;
    at_end_ = false;
}

}  // namespace relevel
