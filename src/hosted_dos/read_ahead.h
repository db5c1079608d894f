#pragma once
// The read-ahead of one open file: reads that go forward through the file are served from
// one large host read, aligned to the page, instead of a host read each. Bytes written
// through the same handle are put into the buffer as they go to the file, so a later read
// sees them. A buffer older than max_age_ms is read afresh before it serves a read: while
// the program was stopped, or a terminal or disk stalled it, another program may have
// changed the file, and a record must not be written back from a copy that old. A file
// that another program cut short is read to its new end: nothing the buffer held past it
// is served again.
//
// The first read of a handle, and any read that does not begin where the one before it
// ended or inside the buffer, goes to the file on its own: a read here and there needs no
// read-ahead. A read-ahead that fails is dropped, and the reads inside its range go to the
// file on their own, so that an error is met, and reported, by the read of the record it
// lies in.
//
// A file with holes may come with the host's map of them: the pages of the block that lie
// wholly in a hole are then neither read nor filled, and a read served from them gets
// zeros, as the file would have given (a record that lies wholly in a hole costs no
// transfer and no copy of the file system's zeros).
//
// No operating-system calls: the host hands over its positioned read, its clock and its
// map of holes.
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
    // What read does, but the bytes stay in the buffer: the number of them it holds, to be
    // taken with copy_held until the next call (a write through the same handle can thus
    // keep the bytes it replaces without copying them on every write).
    std::optional<std::size_t> hold(uint64_t offset, std::size_t count);
    // Copies count bytes at offset, which the last hold answered for, into out.
    void copy_held(uint64_t offset, uint8_t* out, std::size_t count) const;
    // Where count bytes of data differ from those at offset, which the last hold answered
    // for: from the first that differs to just after the last, both 0 when none does.
    struct Changed {
        std::size_t from = 0;
        std::size_t to = 0;
    };
    Changed changed(uint64_t offset, const uint8_t* data, std::size_t count);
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
};

}  // namespace relevel
