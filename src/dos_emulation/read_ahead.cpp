#include "dos_emulation/read_ahead.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace relevel {

static_assert(ReadAhead::capacity / ReadAhead::alignment <= 64, "a bit of hole_pages_ per page");

ReadAhead::ReadAhead(Reader reader, Clock clock, std::optional<Holes> holes)
    : reader_(std::move(reader)), clock_(std::move(clock)), holes_(std::move(holes)) {}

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
    copy_held(offset, out, n);
    served_start_ = offset;
    served_end_ = offset + n;
    return n;
}

const uint8_t* ReadAhead::as_read(uint64_t offset, std::size_t count) {
    if (count == 0 || offset < served_start_ || offset + count > served_end_) return nullptr;
    fill_hole_pages(offset, count);  // the zeros the read served, now in the buffer too
    return data_.get() + (offset - start_);
}

void ReadAhead::copy_held(uint64_t offset, uint8_t* out, std::size_t count) const {
    std::size_t at = static_cast<std::size_t>(offset - start_);
    if (hole_pages_ == 0) {
        if (count > 0) std::memcpy(out, data_.get() + at, count);
        return;
    }
    // A page at a time: zeros for a hole page, the bytes read for the others.
    for (const std::size_t end = at + count; at < end;) {
        const std::size_t n = std::min(end, (at / alignment + 1) * alignment) - at;
        if (hole_pages_ >> (at / alignment) & 1)
            std::memset(out, 0, n);
        else
            std::memcpy(out, data_.get() + at, n);
        out += n;
        at += n;
    }
}

void ReadAhead::fill_hole_pages(uint64_t offset, std::size_t count) {
    if (hole_pages_ == 0 || count == 0) return;
    const auto first = static_cast<std::size_t>(offset - start_) / alignment;
    const auto last = static_cast<std::size_t>(offset - start_ + count - 1) / alignment;
    for (std::size_t page = first; page <= last; ++page) {
        if (!(hole_pages_ >> page & 1)) continue;
        std::memset(data_.get() + page * alignment, 0, alignment);
        hole_pages_ &= ~(uint64_t{1} << page);
    }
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

const uint8_t* ReadAhead::held_fresh(uint64_t offset, std::size_t count) {
    if (count == 0 || offset < start_ || offset + count > start_ + size_) return nullptr;
    if (clock_() - filled_at_ > max_age_ms) return nullptr;
    fill_hole_pages(offset, count);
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
    if (from >= to) return;
    fill_hole_pages(from, static_cast<std::size_t>(to - from));
    std::memcpy(data_.get() + (from - start_), data + (from - offset), to - from);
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
    uint64_t hole_pages = 0;
    while (got < capacity) {
        if (const std::size_t hole = hole_pages_at(start, got)) {
            for (std::size_t page = got / alignment; page < (got + hole) / alignment; ++page)
                hole_pages |= uint64_t{1} << page;
            got += hole;
            continue;
        }
        const int64_t n = reader_(start + got, data_.get() + got, data_bytes_at(start, got));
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
    hole_pages_ = hole_pages;
    filled_at_ = clock_();
    return true;
}

std::size_t ReadAhead::hole_pages_at(uint64_t start, std::size_t got) const {
    if (!holes_ || got % alignment != 0) return 0;
    const uint64_t at = start + got;
    const uint64_t data = holes_->data_from(at);
    if (data <= at) return 0;
    const uint64_t hole = std::min<uint64_t>(data - at, capacity - got);
    return static_cast<std::size_t>(hole - hole % alignment);
}

std::size_t ReadAhead::data_bytes_at(uint64_t start, std::size_t got) const {
    const std::size_t room = capacity - got;
    if (!holes_) return room;
    const uint64_t at = start + got;
    const uint64_t hole = holes_->hole_from(at);
    if (hole <= at) return room;
    // Up to the end of the page the hole begins in: that page holds data.
    const uint64_t end = (hole + alignment - 1) / alignment * alignment;
    return static_cast<std::size_t>(std::min<uint64_t>(end - at, room));
}

void ReadAhead::drop() {
    size_ = 0;
    at_end_ = false;
    hole_pages_ = 0;
    // What the last read served is gone with the buffer: its hole pages were never filled.
    served_start_ = served_end_ = 0;
}

}  // namespace relevel
