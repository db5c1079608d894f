#include "hosted_dos/read_ahead.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace relevel {

ReadAhead::ReadAhead(Reader reader, Clock clock)
    : reader_(std::move(reader)), clock_(std::move(clock)) {}

std::optional<std::size_t> ReadAhead::read(uint64_t offset, uint8_t* out, std::size_t count) {
    served_start_ = served_end_ = 0;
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
    const std::size_t n = offset < end ? std::min<uint64_t>(count, end - offset) : 0;
    if (n > 0) std::memcpy(out, data_.get() + (offset - start_), n);
    served_start_ = offset;
    served_end_ = offset + n;
    return n;
}

const uint8_t* ReadAhead::as_read(uint64_t offset, std::size_t count) const {
    if (count == 0 || offset < served_start_ || offset + count > served_end_) return nullptr;
    return data_.get() + (offset - start_);
}

namespace {

// The 8 bytes at p as a word, in memory order on either kind of machine.
uint64_t word_at(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first and the last byte of a word of differing bits (x, not 0), in memory order.
std::size_t first_byte(uint64_t x) {
    return (std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x)) / 8;
}
std::size_t last_byte(uint64_t x) {
    return 7 - (std::endian::native == std::endian::little ? std::countl_zero(x) : std::countr_zero(x)) / 8;
}

}  // namespace

ChangedSpan changed_span(const uint8_t* held, const uint8_t* data, std::size_t count) {
    if (count == 0) return {};
    // From each end, equal spans skipped by memcmp, each twice as long as the one before
    // and half as long after one that differs, down to 64 bytes; then a word at a time and
    // a byte at a time.
    constexpr std::size_t shortest_span = 64;
    std::size_t from = 0;
    for (std::size_t span = shortest_span; span >= shortest_span;) {
        if (from + span <= count && std::memcmp(data + from, held + from, span) == 0) {
            from += span;
            span *= 2;
        } else {
            span /= 2;
        }
    }
    for (; from + 8 <= count; from += 8) {
        if (const uint64_t x = word_at(data + from) ^ word_at(held + from)) {
            from += first_byte(x);
            break;
        }
    }
    while (from < count && data[from] == held[from]) ++from;
    if (from == count) return {};
    std::size_t to = count;
    for (std::size_t span = shortest_span; span >= shortest_span;) {
        if (to - from >= span && std::memcmp(data + to - span, held + to - span, span) == 0) {
            to -= span;
            span *= 2;
        } else {
            span /= 2;
        }
    }
    for (; to - from >= 8; to -= 8) {
        if (const uint64_t x = word_at(data + to - 8) ^ word_at(held + to - 8)) {
            to -= 7 - last_byte(x);
            break;
        }
    }
    while (data[to - 1] == held[to - 1]) --to;
    return {from, to};
}

const uint8_t* ReadAhead::held_fresh(uint64_t offset, std::size_t count) const {
    if (count == 0 || offset < start_ || offset + count > start_ + size_) return nullptr;
    if (clock_() - filled_at_ > max_age_ms) return nullptr;
    return data_.get() + (offset - start_);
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
