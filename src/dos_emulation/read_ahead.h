#pragma once
// The read-ahead of one open file: reads that go forward through it are served from one
// large host read, writes through the same handle are put into it, and a buffer older
// than max_age_ms is read afresh; of a file with holes, the data alone is read. No
// operating-system calls. The rules: docs/dos-services.md.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace relevel {

class ReadAhead {
public:
    // Reads up to count bytes at offset into out: the number read (0 at the end of the
    // file), or -1 when the read failed.
    using Reader = std::function<int64_t(uint64_t offset, uint8_t* out, std::size_t count)>;
    // A coarse monotonic clock in milliseconds (it goes on while the process is stopped).
    using Clock = std::function<uint64_t()>;
    // Where a file's data and holes lie, as the host tells: for an offset, where the next
    // data begins (the file's end when none does) and where the next hole does (the end
    // when none does); offset itself for either where the host cannot tell.
    struct Holes {
        std::function<uint64_t(uint64_t offset)> data_from;
        std::function<uint64_t(uint64_t offset)> hole_from;
    };

    static constexpr std::size_t capacity = 256 * 1024;
    static constexpr std::size_t alignment = 4096;
    static constexpr uint64_t max_age_ms = 20;
    // The longest read served: one that begins anywhere in an aligned block fits the buffer.
    static constexpr std::size_t largest_read = capacity - alignment + 1;

    ReadAhead(Reader reader, Clock clock, std::optional<Holes> holes = std::nullopt);

    // Serves a read of count bytes at offset: the number of bytes put into out (fewer only
    // at the end of the file), or nullopt when the caller is to read them from the file.
    std::optional<std::size_t> read(uint64_t offset, uint8_t* out, std::size_t count);
    // The bytes at offset as the last read served them, when it served all count of them
    // and nothing but a write into the buffer has changed it since (a write that grows the
    // file drops them); else nullptr. Valid until the next read.
    const uint8_t* as_read(uint64_t offset, std::size_t count);
    // The count bytes at offset when the buffer holds them all and is still young enough
    // to serve reads; else nullptr. Never reads the file.
    const uint8_t* held_fresh(uint64_t offset, std::size_t count);
    // Takes in the count bytes just written to the file at offset.
    void written(uint64_t offset, const uint8_t* data, std::size_t count);

private:
    // Whole, or up to the end of the file, within the buffer.
    bool holds(uint64_t offset, std::size_t count) const;
    // Reads the block that offset lies in; false (and nothing held) when a read failed.
    bool fill(uint64_t offset);
    // The pages of a hole from start + got on that lie wholly below the next data and
    // within the buffer: their bytes, 0 where there are none or the host cannot tell.
    std::size_t hole_pages_at(uint64_t start, std::size_t got) const;
    // The bytes of the buffer from start + got that may hold data, up to the next hole.
    std::size_t data_bytes_at(uint64_t start, std::size_t got) const;
    // Copies count held bytes at offset into out: zeros for the pages of a hole.
    void copy_held(uint64_t offset, uint8_t* out, std::size_t count) const;
    // Fills the hole pages among count bytes at offset with their zeros, so that the
    // buffer holds every byte of them.
    void fill_hole_pages(uint64_t offset, std::size_t count);
    void drop();

    Reader reader_;
    Clock clock_;
    std::optional<Holes> holes_;
    // capacity bytes once the first fill is made, left unset: only the pages a read
    // reaches are ever touched, so a small file costs no more than its size.
    std::unique_ptr<uint8_t[]> data_;
    uint64_t start_ = 0;           // the file offset of data_[0]
    std::size_t size_ = 0;         // the bytes held from start_
    bool at_end_ = false;          // the file ended at start_ + size_ when it was read
    uint64_t hole_pages_ = 0;      // bit i: page i of the buffer lies in a hole, unfilled
    uint64_t filled_at_ = 0;       // the clock at the end of that read
    std::optional<uint64_t> next_; // where the read that follows on from the last one begins
    uint64_t failed_start_ = 0;    // the range of the last read-ahead that failed
    uint64_t failed_end_ = 0;
    uint64_t served_start_ = 0;    // the range the last read served, when it did
    uint64_t served_end_ = 0;
};

// Where count bytes of data differ from those of original: from the first that differs
// to just after the last, both 0 when none does. A record of 32767 bytes whose level
// field alone changed is compared at memory speed.
struct ChangedSpan {
    std::size_t from = 0;
    std::size_t to = 0;
};
ChangedSpan changed_span(const uint8_t* original, const uint8_t* data, std::size_t count);

}  // namespace relevel
