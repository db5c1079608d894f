// The read-ahead of the host DOS layer, seen through PosixDos on a real file: each sequence
// of DOS moves, reads and writes (and changes another program makes meanwhile) is played
// on one file through PosixDos and on a copy with plain pread and pwrite at the same
// positions, and every read and the files at the end must agree byte for byte. The host
// reads PosixDos makes are counted, to show what the buffer saved and when it was read
// again.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "fakes/wildcat_fixture.h"
#include "hosts/posix/posix_dos.h"
#include "dos_emulation/read_ahead.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t record = 1000;  // does not divide the page, so reads straddle blocks
constexpr uint32_t block = ReadAhead::capacity;
constexpr uint32_t file_size = 3 * block + 1234;

struct Step {
    enum Kind { seek, read, write, other_writes, other_truncates, time_passes } kind;
    uint32_t value;          // seek: the position; read, write: the count; time: milliseconds;
                             // other_truncates: the new size
    uint32_t at = 0;         // other_writes: the position
    uint8_t byte = 0;        // write, other_writes: the byte written, count times
    bool device_error = false;  // read: fails with a device error on the bad sector
};

Step seek_to(uint32_t at) { return {Step::seek, at}; }
Step read_bytes(uint32_t count) { return {Step::read, count}; }
Step read_fails(uint32_t count) { return {Step::read, count, 0, 0, true}; }
Step write_bytes(uint32_t count, uint8_t byte) { return {Step::write, count, 0, byte}; }
Step another_program_writes(uint32_t at, uint32_t count, uint8_t byte) {
    return {Step::other_writes, count, at, byte};
}
Step another_program_cuts_to(uint32_t size) { return {Step::other_truncates, size}; }
Step time_passes(uint32_t ms) { return {Step::time_passes, ms}; }

// The pass's way through records first..last: a move to each, then a read of it.
std::vector<Step> records(uint32_t first, uint32_t last) {
    std::vector<Step> steps;
    for (uint32_t n = first; n <= last; ++n) {
        steps.push_back(seek_to(n * record));
        steps.push_back(read_bytes(record));
    }
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    int host_reads;                         // the reads PosixDos makes of the file
    std::optional<uint32_t> bad = std::nullopt;  // a host read that covers it fails with EIO
    // Ranges made holes in the file and its copy (the pages wholly inside them); the case
    // is skipped where the file system keeps no holes.
    std::vector<std::pair<uint32_t, uint32_t>> holes = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Answers every critical error with "fail" and counts them.
struct FailingHandler : CriticalErrorHandler {
    uint8_t on_critical_error(uint16_t di) override {
        codes.push_back(di);
        return critical_answer::fail;
    }
    std::vector<uint16_t> codes;
};

class ReadAheadSequence : public ::testing::TestWithParam<Case> {};

TEST_P(ReadAheadSequence, AgreesWithPlainReadsAndWrites) {
    const Case& c = GetParam();
    fakes::TempDir dir("read-ahead");
    const fakes::Bytes original = fakes::filled(file_size);
    fakes::write_file(dir.path(), "F.DAT", original);
    fakes::write_file(dir.path(), "COPY.DAT", original);
    const std::string file = (dir.path() / "F.DAT").string();
    const std::string copy = (dir.path() / "COPY.DAT").string();
    for (const std::string& f : {file, copy}) {
        const int fd = ::open(f.c_str(), O_RDWR);
        for (const auto& [from, to] : c.holes) {
            const off_t first = (from + 4095) / 4096 * 4096;
            const off_t last = to >= file_size ? file_size : to / 4096 * 4096;
            const bool punched =
                ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, first, last - first) == 0;
            const off_t data = ::lseek(fd, first, SEEK_DATA);  // ENXIO: a hole to the end
            if (!punched || (data >= 0 && data < last)) {
                ::close(fd);
                GTEST_SKIP() << "this file system keeps no holes";
            }
        }
        ::close(fd);
    }

    int host_reads = 0;
    uint64_t now_ms = 1000;
    HostIo io = system_io();
    io.pread = [&](int fd, void* buf, size_t n, off_t off) -> ssize_t {
        ++host_reads;
        if (c.bad && off <= off_t{*c.bad} && off_t{*c.bad} < off + static_cast<off_t>(n)) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buf, n, off);
    };
    io.monotonic_ms = [&] { return now_ms; };
    PosixDos dos(DosNames(dir.path().string(), [](const std::string&) { return std::nullopt; }),
                 io);
    FailingHandler handler;
    dos.set_critical_vector(&handler);
    uint16_t h = 0;
    ASSERT_FALSE(dos.open("F.DAT", 0x02, h).failed);
    const int plain = ::open(copy.c_str(), O_RDWR);
    const int other = ::open(file.c_str(), O_RDWR);  // another program on the same file
    ASSERT_GE(plain, 0);
    ASSERT_GE(other, 0);

    uint32_t position = 0;
    std::size_t device_errors = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(position));
        if (s.kind == Step::seek) {
            uint32_t moved_to = 0;
            ASSERT_FALSE(dos.move_position(h, 0, static_cast<int32_t>(s.value), moved_to).failed);
            position = s.value;
        } else if (s.kind == Step::read) {
            std::vector<uint8_t> got(s.value, 0xEE), want(s.value, 0xEE);
            uint16_t moved = 0;
            const DosResult r = dos.read(h, got.data(), static_cast<uint16_t>(s.value), moved);
            if (s.device_error) {
                EXPECT_TRUE(r.failed);
                EXPECT_EQ(r.error, dos_err::fail_on_int24);
                ++device_errors;
                continue;
            }
            ASSERT_FALSE(r.failed) << r.error;
            const ssize_t n = ::pread(plain, want.data(), s.value, position);
            ASSERT_EQ(moved, n);
            EXPECT_TRUE(got == want) << "the bytes read differ";
            position += moved;
        } else if (s.kind == Step::write) {
            const std::vector<uint8_t> bytes(s.value, s.byte);
            uint16_t moved = 0;
            ASSERT_FALSE(dos.write(h, bytes.data(), static_cast<uint16_t>(s.value), moved).failed);
            ASSERT_EQ(moved, s.value);
            ASSERT_EQ(::pwrite(plain, bytes.data(), s.value, position), s.value);
            position += s.value;
        } else if (s.kind == Step::other_writes) {
            const std::vector<uint8_t> bytes(s.value, s.byte);
            ASSERT_EQ(::pwrite(other, bytes.data(), s.value, s.at), s.value);
            ASSERT_EQ(::pwrite(plain, bytes.data(), s.value, s.at), s.value);
        } else if (s.kind == Step::other_truncates) {
            ASSERT_EQ(::ftruncate(other, s.value), 0);
            ASSERT_EQ(::ftruncate(plain, s.value), 0);
        } else {
            now_ms += s.value;
        }
    }
    EXPECT_FALSE(dos.close(h).failed);
    ::close(plain);
    ::close(other);
    EXPECT_EQ(handler.codes, std::vector<uint16_t>(device_errors, critical_err::read_fault))
        << "only the read that meets the bad sector reports it";
    if (c.host_reads >= 0) {
        EXPECT_EQ(host_reads, c.host_reads);
    }
    EXPECT_TRUE(fakes::read_file(file) == fakes::read_file(copy)) << "the files differ";
}

constexpr uint32_t fresh = ReadAhead::max_age_ms;  // still young enough to serve reads
constexpr uint32_t stale = ReadAhead::max_age_ms + 1;
// Record 270 lies in the second block read ahead, which begins at the page below it.
constexpr uint32_t bad_record = 270;

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReadAheadSequence,
    ::testing::Values(
        // The first read on its own; then one host read per block, the straddling record
        // 262 beginning the second.
        Case{"ReadsGoingForward", records(1, 300), 3},
        Case{"AWriteIsSeenByTheNextRead",
             records(1, 3) + std::vector<Step>{seek_to(2 * record), write_bytes(record, 'W'),
                                               seek_to(2 * record), read_bytes(record),
                                               seek_to(10 * record + 5), write_bytes(20, 'X')} +
                 records(4, 12),
             2},
        Case{"ASeekOutsideTheBuffer",
             records(1, 5) + std::vector<Step>{seek_to(2 * block + 7), read_bytes(record),
                                               read_bytes(record), read_bytes(record),
                                               seek_to(6 * record), read_bytes(record)} +
                 records(7, 9),
             // Alone; a block; alone after the seek; a block; alone; a block.
             6},
        Case{"TheShortLastBlock",
             std::vector<Step>{seek_to(file_size - 2500), read_bytes(record), read_bytes(record),
                               read_bytes(record), read_bytes(record), read_bytes(record),
                               seek_to(file_size + 10), read_bytes(record)},
             // Alone; the last block, found to end early by a second host read, serves the
             // short read and the reads at the end; the read past the end goes alone.
             4},
        Case{"AFailedReadAheadLeavesTheRecordsBeforeTheBadOne",
             records(1, bad_record - 1) +
                 std::vector<Step>{seek_to(bad_record * record), read_fails(record)} +
                 records(bad_record + 1, bad_record + 3),
             // Alone; the first block; the failed block, then each record of it on its own.
             2 + 1 + (bad_record - 262) + 1 + 3,
             bad_record * record + 100},
        Case{"AnOldBufferIsReadAgain",
             records(1, 3) +
                 std::vector<Step>{another_program_writes(4 * record + 10, 30, 'O'),
                                   time_passes(stale)} +
                 records(4, 5) +
                 std::vector<Step>{time_passes(fresh)} + records(6, 7) +
                 std::vector<Step>{another_program_writes(8 * record, record, 'P'),
                                   time_passes(stale), seek_to(8 * record), write_bytes(4, 'Q'),
                                   seek_to(8 * record), read_bytes(record)},
             // Alone; a block; again when stale (its age counts from its read); not when
             // just young enough; the bytes the write replaces, read from the file as the
             // buffer is stale; the read after it reads the buffer again.
             5},
        // Another program cuts the file short below the block the reads are in: the
        // buffer read again holds nothing there, and no byte it held before is served.
        Case{"AFileCutShortBelowTheBuffer",
             records(1, 300) +
                 std::vector<Step>{another_program_cuts_to(100 * record), time_passes(stale)} +
                 records(301, 302) + std::vector<Step>{seek_to(99 * record), read_bytes(record)},
             // Alone; two blocks; each read past the new end reads again and finds nothing;
             // the last record before it on its own.
             3 + 2 + 1},
        // Cut short inside the block read again: the reads end at the new end, and the
        // record the cut goes through is short.
        Case{"AFileCutShortInsideTheBuffer",
             records(1, 280) +
                 std::vector<Step>{another_program_cuts_to(281 * record - 100), time_passes(stale)} +
                 records(281, 282) + std::vector<Step>{seek_to(280 * record), read_bytes(record)},
             // Alone; two blocks; each read past the new end reads the block again, up to
             // that end; the short record then comes from the buffer.
             3 + 2 * 2},
        // Holes that begin and end inside records, one across the second block and one to
        // the end: their zeros are served without being read, and the writes into them,
        // this program's and another's, are seen by the reads after them. (The host reads
        // are as many as the stretches of data in each block.)
        Case{"HolesReadAsZerosAndTakeWrites",
             records(1, 250) +
                 std::vector<Step>{seek_to(200 * record + 3), write_bytes(record, 'H'),
                                   seek_to(200 * record), read_bytes(record + 6),
                                   another_program_writes(2 * block + 9000, 30, 'O'),
                                   time_passes(stale)} +
                 records(251, 787),
             -1, std::nullopt, {{block / 2 + 100, block + block / 2 + 7}, {2 * block + 5000, file_size}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of a write that differ from those read: from the first to just after the
// last, for every pair of them in a range that does not begin on a word.
TEST(ChangedSpan, FindsTheFirstAndTheLastByteThatDiffers) {
    const fakes::Bytes file = fakes::filled(400);
    constexpr std::size_t at = 3;
    constexpr std::size_t count = 333;
    const fakes::Bytes same(file.begin() + at, file.begin() + at + count);
    const ChangedSpan none = changed_span(file.data() + at, same.data(), count);
    EXPECT_EQ(none.to - none.from, 0u);
    for (std::size_t first = 0; first < count; ++first) {
        for (std::size_t last = first; last < count; ++last) {
            fakes::Bytes data = same;
            data[first] ^= 0x01;
            data[last] ^= 0x80;
            if (first == last) data[first] ^= 0x81 ^ 0x40;
            const ChangedSpan c = changed_span(file.data() + at, data.data(), count);
            ASSERT_EQ(c.from, first) << "last " << last;
            ASSERT_EQ(c.to, last + 1) << "first " << first;
        }
    }
}

// Reads of the bytes of file as they are at the time of each read.
ReadAhead::Reader reader_of(const fakes::Bytes& file) {
    return [&file](uint64_t offset, uint8_t* out, std::size_t count) -> int64_t {
        const std::size_t n = offset < file.size() ? std::min(count, file.size() - offset) : 0;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), n, out);
        return static_cast<int64_t>(n);
    };
}

// The bytes the last read served stay as served, for the write that follows it, even once
// the buffer has aged and another program has changed them in the file; a read that the
// buffer did not serve leaves none.
TEST(ReadAheadAsRead, KeepsTheBytesTheLastReadServed) {
    fakes::Bytes file = fakes::filled(8192);
    uint64_t now = 0;
    ReadAhead ahead(
        reader_of(file),
        [&now] { return now; });
    uint8_t out[100];
    ASSERT_FALSE(ahead.read(0, out, 100));  // the first read goes on its own
    EXPECT_EQ(ahead.as_read(0, 100), nullptr);
    ASSERT_EQ(ahead.read(100, out, 100), 100u);
    const fakes::Bytes served(out, out + 100);
    file[150] ^= 0xFF;
    now += ReadAhead::max_age_ms + 1;
    const uint8_t* kept = ahead.as_read(100, 100);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(fakes::Bytes(kept, kept + 100) == served);
    EXPECT_EQ(ahead.as_read(100, 101), nullptr) << "more than was read";
    EXPECT_EQ(ahead.as_read(99, 10), nullptr) << "before what was read";
    // The next read, aged, reads the file again and serves what it holds now.
    ASSERT_EQ(ahead.read(200, out, 100), 100u);
    EXPECT_EQ(ahead.as_read(100, 100), nullptr);
}

// A write that makes the file longer than the buffer held drops the buffer: the bytes the
// last read served are no longer kept, least of all the stale ones under a hole page it
// served as zeros without filling.
TEST(ReadAheadAsRead, KeepsNothingOnceAWriteHasDroppedTheBuffer) {
    fakes::Bytes file = fakes::filled(2 * ReadAhead::alignment);
    bool sparse = false;  // the first page a hole, once another program has punched it
    uint64_t now = 0;
    ReadAhead ahead(
        reader_of(file),
        [&now] { return now; },
        ReadAhead::Holes{[&](uint64_t offset) {
                             return sparse && offset < ReadAhead::alignment ? ReadAhead::alignment
                                                                            : offset;
                         },
                         [&](uint64_t offset) { return offset; }});
    uint8_t out[100];
    ASSERT_FALSE(ahead.read(0, out, 100));
    ASSERT_EQ(ahead.read(100, out, 100), 100u);  // the buffer holds the first page's bytes
    std::fill_n(file.begin(), ReadAhead::alignment, uint8_t{0});
    sparse = true;
    now += ReadAhead::max_age_ms + 1;
    ASSERT_EQ(ahead.read(200, out, 100), 100u);  // read again: the first page a hole
    ASSERT_EQ(out[0], 0);
    const uint8_t tail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ahead.written(file.size() - 4, tail, sizeof tail);
    const uint8_t* kept = ahead.as_read(200, 100);
    ASSERT_EQ(kept, nullptr) << "first byte kept: " << int{kept[0]} << ", served: 0";
}

}  // namespace
}  // namespace relevel
