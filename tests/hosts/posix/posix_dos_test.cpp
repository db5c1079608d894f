#include "hosts/posix/posix_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "fakes/temp_dir.h"
#include "hosts/posix/dos_errors.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t read_deny_none = 0x40;
constexpr uint8_t read_write = 0x02;

// Answers every critical error with a fixed answer and records the codes it was given.
struct RecordingHandler : CriticalErrorHandler {
    explicit RecordingHandler(uint8_t answer) : answer(answer) {}
    uint8_t on_critical_error(uint16_t di) override {
        codes.push_back(di);
        return answer;
    }
    uint8_t answer;
    std::vector<uint16_t> codes;
};

// The host calls over a file system that finds a hole wherever a write goes, so that its
// blocks are allocated first.
HostIo holes_everywhere(HostIo io = system_io()) {
    io.seek_hole = [](int, off_t at) { return at; };
    return io;
}

class PosixDosTest : public ::testing::Test {
protected:
    std::string at(const std::string& rel) const { return root_ + "/" + rel; }
    void file(const std::string& rel, const std::string& content) {
        fs::create_directories(fs::path(at(rel)).parent_path());
        std::ofstream(at(rel), std::ios::binary) << content;
    }
    // A file of content followed by a hole, so that its blocks are not all there.
    void sparse_file(const std::string& rel, const std::string& content) {
        file(rel, content);
        fs::resize_file(at(rel), 1 << 16);
    }
    std::string content(const std::string& rel) const {
        std::ifstream in(at(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::unique_ptr<PosixDos> dos(HostIo io = system_io()) const {
        return std::make_unique<PosixDos>(
            DosNames(root_, [](const std::string&) { return std::optional<std::string>(); }),
            std::move(io));
    }
    static std::string digits(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
        return s;
    }

    fakes::TempDir temp_{"posixdos"};
    std::string root_ = temp_.path().string();
};

TEST_F(PosixDosTest, ReportsVersionFive) {
    uint8_t major = 0, minor = 99;
    dos()->version(major, minor);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
}

TEST_F(PosixDosTest, ReadsAreShortAtTheEndAndContinueFromThePosition) {
    file("DATA/ALLUSERS.DAT", digits(100));
    auto d = dos();
    uint16_t h = 0;
    ASSERT_FALSE(d->open(std::string_view("data\\allusers.dat\0", 18), read_deny_none, h).failed);
    EXPECT_GE(h, PosixDos::first_handle);
    uint8_t buf[600] = {};
    uint16_t moved = 0;
    ASSERT_FALSE(d->read(h, buf, 30, moved).failed);
    EXPECT_EQ(moved, 30);
    ASSERT_FALSE(d->read(h, buf, 592, moved).failed);
    EXPECT_EQ(moved, 70);
    EXPECT_EQ(std::string(buf, buf + 3), "012");  // byte 30 onwards
    ASSERT_FALSE(d->read(h, buf, 592, moved).failed);
    EXPECT_EQ(moved, 0);
    EXPECT_FALSE(d->close(h).failed);
}

TEST_F(PosixDosTest, MovesPositionByEachMethod) {
    file("F.DAT", digits(100));
    auto d = dos();
    uint16_t h = 0;
    ASSERT_FALSE(d->open("F.DAT", read_deny_none, h).failed);
    struct Step {
        uint8_t method;
        int32_t offset;
        uint32_t expected;
    };
    const Step steps[] = {{0, 10, 10}, {1, 5, 15}, {1, -15, 0}, {2, 0, 100}, {2, -7, 93},
                          {2, 20, 120}};
    for (const Step& s : steps) {
        uint32_t pos = 9999;
        ASSERT_FALSE(d->move_position(h, s.method, s.offset, pos).failed) << int(s.method);
        EXPECT_EQ(pos, s.expected) << int(s.method) << " " << s.offset;
    }
    uint32_t pos = 0;
    ASSERT_FALSE(d->move_position(h, 0, 42, pos).failed);
    uint8_t buf[4];
    uint16_t moved = 0;
    ASSERT_FALSE(d->read(h, buf, 4, moved).failed);
    EXPECT_EQ(std::string(buf, buf + 4), "2345");

    // From the start, the offset is an unsigned position: DOS reaches up to 4 GiB - 1.
    ASSERT_FALSE(d->move_position(h, 0, static_cast<int32_t>(0xC0000000u), pos).failed);
    EXPECT_EQ(pos, 0xC0000000u);
    ASSERT_FALSE(d->move_position(h, 0, -1, pos).failed);
    EXPECT_EQ(pos, 0xFFFFFFFFu);
    EXPECT_EQ(d->move_position(h, 1, 1, pos).error, dos_err::negative_seek);
    ASSERT_FALSE(d->move_position(h, 0, 46, pos).failed);

    DosResult r = d->move_position(h, 1, -100, pos);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, dos_err::negative_seek);
    EXPECT_EQ(d->move_position(h, 3, 0, pos).error, dos_err::invalid_function);
    ASSERT_FALSE(d->move_position(h, 1, 0, pos).failed);
    EXPECT_EQ(pos, 46u) << "a failed move keeps the position";
    d->close(h);
}

TEST_F(PosixDosTest, WritesInPlaceWithoutTruncating) {
    file("U.DAT", digits(20));
    auto d = dos();
    uint16_t h = 0;
    ASSERT_FALSE(d->open("u.dat", read_write, h).failed);
    uint32_t pos = 0;
    ASSERT_FALSE(d->move_position(h, 0, 5, pos).failed);
    const uint8_t text[] = {'A', 'B', 'C'};
    uint16_t moved = 0;
    ASSERT_FALSE(d->write(h, text, 3, moved).failed);
    EXPECT_EQ(moved, 3);
    ASSERT_FALSE(d->write(h, text, 0, moved).failed);
    EXPECT_EQ(moved, 0);
    ASSERT_FALSE(d->close(h).failed);
    EXPECT_EQ(content("U.DAT"), "01234ABC890123456789");
}

TEST_F(PosixDosTest, OpenFailuresGiveDosErrors) {
    file("F.DAT", "x");
    file("RO.DAT", "x");
    fs::create_directories(at("SUB"));
    fs::permissions(at("RO.DAT"), fs::perms::owner_read);
    struct Case {
        std::string_view name;
        uint8_t mode;
        uint16_t error;
    };
    const Case cases[] = {
        {"NOPE.DAT", read_deny_none, dos_err::file_not_found},
        {"NODIR\\F.DAT", read_deny_none, dos_err::path_not_found},
        {"SUB", read_deny_none, dos_err::access_denied},
        {"SUB", read_write, dos_err::access_denied},
        {"F.DAT", 0x03, dos_err::invalid_access_code},
        {"F.DAT", 0x07, dos_err::invalid_access_code},
        {"F.DAT", 0x52, dos_err::invalid_access_code},
        {std::string_view("\0", 1), read_deny_none, dos_err::file_not_found},
        {"RO.DAT", read_write, dos_err::access_denied},
        {"RO.DAT", 0x41, dos_err::access_denied},
    };
    auto d = dos();
    for (const Case& c : cases) {
        uint16_t h = 0;
        DosResult r = d->open(c.name, c.mode, h);
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name << " mode " << int(c.mode);
        EXPECT_EQ(h, 0) << "handle untouched on failure";
    }
    EXPECT_FALSE(fs::exists(at("NOPE.DAT"))) << "open never creates";
}

// A lock another program holds, of each kind Linux programs take, refuses a write open.
TEST_F(PosixDosTest, LocksOfEveryKindRefuseAWriteOpen) {
    file("U.DAT", "users");
    enum class Lock { flock, lockf, ofd };
    for (Lock lock : {Lock::flock, Lock::lockf, Lock::ofd}) {
        int other = ::open(at("U.DAT").c_str(), O_RDWR);
        ASSERT_GE(other, 0);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        switch (lock) {
            case Lock::flock: ASSERT_EQ(::flock(other, LOCK_EX), 0); break;
            case Lock::lockf: ASSERT_EQ(::lockf(other, F_LOCK, 0), 0); break;
            case Lock::ofd: ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &range), 0); break;
        }
        auto d = dos();
        uint16_t h = 0;
        DosResult r = d->open("U.DAT", read_write, h);
        EXPECT_TRUE(r.failed) << int(lock);
        EXPECT_EQ(r.error, dos_err::sharing_violation) << int(lock);
        EXPECT_EQ(d->notes().host_path, at("U.DAT"));
        uint16_t reader = 0;
        EXPECT_FALSE(d->open("U.DAT", read_deny_none, reader).failed) << "readers are let in";
        d->close(reader);
        ::close(other);
        ASSERT_FALSE(d->open("U.DAT", read_write, h).failed) << "the lock went with its holder";
        d->close(h);
    }
    EXPECT_EQ(content("U.DAT"), "users");
}

TEST_F(PosixDosTest, WriteOpensLockOutOtherWriters) {
    file("U.DAT", "x");
    struct Case {
        uint8_t first, second;
        bool second_refused;
    };
    const Case cases[] = {
        {0x02, 0x02, true},   // compatibility against compatibility
        {0x22, 0x02, true},   // deny-write
        {0x12, 0x01, true},   // deny-all
        {0x02, 0x42, false},  // a deny-none writer asks for no lock
        {0x42, 0x42, false},  // deny-none takes no lock
        {0x40, 0x02, false},  // a reader holds no lock
        {0x02, 0x40, false},  // a deny-none reader is let in
    };
    for (const Case& c : cases) {
        auto d1 = dos();
        auto d2 = dos();  // another run
        uint16_t h1 = 0, h2 = 0;
        ASSERT_FALSE(d1->open("U.DAT", c.first, h1).failed);
        DosResult r = d2->open("U.DAT", c.second, h2);
        EXPECT_EQ(r.failed, c.second_refused) << int(c.first) << " then " << int(c.second);
        if (r.failed) {
            EXPECT_EQ(r.error, dos_err::sharing_violation);
        }
        d1->close(h1);
        if (!r.failed) d2->close(h2);
    }
    // A closed handle releases its lock.
    auto d = dos();
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    ASSERT_FALSE(d->close(h).failed);
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    d->close(h);
}

TEST_F(PosixDosTest, HandlesStartAtFiveAndBadOnesGiveSix) {
    file("A.DAT", "abc");
    auto d = dos();
    uint16_t a = 0, b = 0, c = 0;
    ASSERT_FALSE(d->open("A.DAT", read_deny_none, a).failed);
    ASSERT_FALSE(d->open("A.DAT", read_deny_none, b).failed);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    ASSERT_FALSE(d->close(a).failed);
    ASSERT_FALSE(d->open("A.DAT", read_deny_none, c).failed);
    EXPECT_EQ(c, 5) << "the lowest free handle is reused";

    uint8_t buf[4];
    uint16_t moved = 0;
    uint32_t pos = 0;
    for (uint16_t bad : {uint16_t{0}, uint16_t{1}, uint16_t{4}, uint16_t{7}, uint16_t{300}}) {
        EXPECT_EQ(d->close(bad).error, dos_err::invalid_handle) << bad;
        EXPECT_EQ(d->read(bad, buf, 4, moved).error, dos_err::invalid_handle) << bad;
        EXPECT_EQ(d->write(bad, buf, 4, moved).error, dos_err::invalid_handle) << bad;
        EXPECT_EQ(d->move_position(bad, 0, 0, pos).error, dos_err::invalid_handle) << bad;
    }
    ASSERT_FALSE(d->close(b).failed);
    EXPECT_EQ(d->close(b).error, dos_err::invalid_handle) << "closed twice";
    EXPECT_EQ(d->write(c, buf, 1, moved).error, dos_err::access_denied) << "read-only handle";
    d->close(c);
}

TEST_F(PosixDosTest, FindListsMatchesWithTheirRecords) {
    file("BBS/ALLUSERS.DAT", digits(1234));
    file("BBS/makewild.dat", "m");
    file("BBS/.hidden", "h");
    fs::create_directories(at("BBS/DATA"));
    auto d = dos();
    FindArea area;
    d->set_transfer_area(&area);
    auto names = [&](std::string_view pattern, uint16_t attribute, uint16_t& error) {
        std::vector<std::string> found;
        DosResult r = d->find_first(pattern, attribute);
        error = r.error;
        while (!r.failed) {
            found.emplace_back(reinterpret_cast<const char*>(area.bytes + 30));
            r = d->find_next();
        }
        if (!found.empty()) {
            EXPECT_EQ(r.error, dos_err::no_more_files);
        }
        return found;
    };
    struct Case {
        std::string_view pattern;
        uint16_t attribute;
        std::vector<std::string> expected;
        uint16_t error;
    };
    const Case cases[] = {
        {"BBS\\*.*", 0xF7, {".hidden", "ALLUSERS.DAT", "DATA", "makewild.dat"}, 0},
        {"BBS\\*.*", 0x00, {"ALLUSERS.DAT", "makewild.dat"}, 0},
        {"bbs\\*.dat", 0xF7, {"ALLUSERS.DAT", "makewild.dat"}, 0},
        {"BBS\\MAKEWILD.DAT", 0xF7, {"makewild.dat"}, 0},
        {"bbs\\data", 0xF7, {"DATA"}, 0},
        {"BBS\\DATA", 0x00, {}, dos_err::no_more_files},
        {"BBS\\NOPE.DAT", 0xF7, {}, dos_err::no_more_files},
        {"NODIR\\*.*", 0xF7, {}, dos_err::path_not_found},
    };
    for (const Case& c : cases) {
        uint16_t error = 0;
        EXPECT_EQ(names(c.pattern, c.attribute, error), c.expected) << c.pattern;
        if (c.expected.empty()) {
            EXPECT_EQ(error, c.error) << c.pattern;
        }
    }

    ASSERT_FALSE(d->find_first("BBS\\ALLUSERS.DAT", 0xF7).failed);
    EXPECT_EQ(area.bytes[21], 0x20);
    EXPECT_EQ(area.bytes[26] | area.bytes[27] << 8 | area.bytes[28] << 16, 1234);
    ASSERT_FALSE(d->find_first("BBS\\DATA", 0xF7).failed);
    EXPECT_EQ(area.bytes[21] & 0x10, 0x10);
}

TEST_F(PosixDosTest, SearchStateBelongsToTheTransferArea) {
    file("A1.DAT", "");
    file("A2.DAT", "");
    file("B1.TXT", "");
    auto d = dos();
    EXPECT_EQ(d->find_next().error, dos_err::no_more_files) << "no search begun";
    FindArea a, b;
    d->set_transfer_area(&a);
    ASSERT_FALSE(d->find_first("A?.DAT", 0xF7).failed);
    d->set_transfer_area(&b);
    ASSERT_FALSE(d->find_first("*.TXT", 0xF7).failed);
    EXPECT_EQ(d->find_next().error, dos_err::no_more_files);
    d->set_transfer_area(&a);
    ASSERT_FALSE(d->find_next().failed);
    EXPECT_STREQ(reinterpret_cast<const char*>(a.bytes + 30), "A2.DAT");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.bytes + 30), "B1.TXT");
}

TEST_F(PosixDosTest, CloseFlushesFilesOpenedForWriting) {
    file("U.DAT", "x");
    int syncs = 0;
    HostIo io = system_io();
    io.fsync = [&](int fd) {
        ++syncs;
        return ::fsync(fd);
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_deny_none, h).failed);
    ASSERT_FALSE(d->close(h).failed);
    EXPECT_EQ(syncs, 0);
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    ASSERT_FALSE(d->close(h).failed);
    EXPECT_EQ(syncs, 1);
}

// open: the status check of the opened file; size: a move from the end.
enum class Op { read, write, close, open, size };

// The host call an operation makes fails with errno a given number of times, then works.
HostIo failing_io(Op op, int host_errno, int& failures_left) {
    HostIo io = system_io();
    auto fail = [host_errno, &failures_left]() {
        if (failures_left <= 0) return false;
        --failures_left;
        errno = host_errno;
        return true;
    };
    switch (op) {
        case Op::read:
            io.pread = [fail](int fd, void* buf, size_t n, off_t off) -> ssize_t {
                return fail() ? -1 : ::pread(fd, buf, n, off);
            };
            break;
        case Op::write:
            io.pwrite = [fail](int fd, const void* buf, size_t n, off_t off) -> ssize_t {
                return fail() ? -1 : ::pwrite(fd, buf, n, off);
            };
            break;
        case Op::close: io.fsync = [fail](int fd) { return fail() ? -1 : ::fsync(fd); }; break;
        case Op::open:
            io.fstat = [fail](int fd, struct stat* st) { return fail() ? -1 : ::fstat(fd, st); };
            break;
        case Op::size:
            io.seek_end = [fail](int fd) { return fail() ? off_t{-1} : ::lseek(fd, 0, SEEK_END); };
            break;
    }
    return io;
}

TEST_F(PosixDosTest, DeviceErrorsGoThroughTheCriticalErrorPath) {
    file("U.DAT", digits(10));
    struct Case {
        Op op;
        bool handler;
        uint8_t answer;
        int failures;
        bool failed;
        std::vector<uint16_t> codes;
    };
    const Case cases[] = {
        {Op::read, true, critical_answer::fail, 1, true, {critical_err::read_fault}},
        {Op::read, false, 0, 1, true, {}},
        {Op::read, true, critical_answer::retry, 1, false, {critical_err::read_fault}},
        {Op::read, true, critical_answer::retry, 1000, true, std::vector<uint16_t>(9, 0x0B)},
        {Op::write, true, critical_answer::fail, 1, true, {critical_err::write_fault}},
        {Op::write, true, critical_answer::abort, 1, true, {critical_err::write_fault}},
        {Op::close, true, critical_answer::fail, 1, true, {critical_err::write_fault}},
        {Op::close, false, 0, 1, true, {}},
        {Op::open, true, critical_answer::fail, 1, true, {critical_err::general_failure}},
        {Op::open, false, 0, 1, true, {}},
        {Op::size, true, critical_answer::fail, 1, true, {critical_err::general_failure}},
        {Op::size, true, critical_answer::retry, 1, false, {critical_err::general_failure}},
    };
    for (const Case& c : cases) {
        int failures = 0;
        auto d = dos(failing_io(c.op, EIO, failures));
        RecordingHandler handler(c.answer);
        if (c.handler) d->set_critical_vector(&handler);
        EXPECT_EQ(d->critical_vector(), c.handler ? &handler : nullptr);
        uint16_t h = 0;
        if (c.op == Op::open) {
            failures = c.failures;
            DosResult r = d->open("U.DAT", read_write, h);
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(r.error, dos_err::fail_on_int24);
            EXPECT_EQ(handler.codes, c.codes);
            EXPECT_EQ(h, 0) << "no handle for a failed open";
            failures = 0;
            ASSERT_FALSE(d->open("U.DAT", read_write, h).failed) << "nothing left open or locked";
            EXPECT_EQ(h, PosixDos::first_handle);
            EXPECT_FALSE(d->close(h).failed);
            continue;
        }
        ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
        failures = c.failures;
        uint8_t buf[4] = {'a', 'b', 'c', 'd'};
        uint16_t moved = 0;
        uint32_t size = 0;
        DosResult r = c.op == Op::read    ? d->read(h, buf, 4, moved)
                      : c.op == Op::write ? d->write(h, buf, 4, moved)
                      : c.op == Op::size  ? d->move_position(h, 2, 0, size)
                                          : d->close(h);
        if (c.op == Op::size) {
            EXPECT_EQ(size, c.failed ? 0u : 10u);
        }
        EXPECT_EQ(r.failed, c.failed) << int(c.op) << " " << int(c.answer);
        if (c.failed) {
            EXPECT_EQ(r.error, dos_err::fail_on_int24);
        }
        EXPECT_EQ(handler.codes, c.codes);
        failures = 0;
        if (c.op == Op::close) {
            EXPECT_EQ(d->close(h).error, dos_err::invalid_handle) << "freed even when failed";
        } else {
            EXPECT_FALSE(d->close(h).failed);
        }
    }
}

// A write lands whole or not at all: a full disk fails the allocation of its blocks
// before any byte moves; where the file system cannot allocate ahead and the disk fills
// part way, the bytes that landed are put back; only when that fails too does the short
// write stand, noted as possibly partial.
TEST_F(PosixDosTest, AWriteLandsWholeOrNotAtAll) {
    struct Case {
        const char* name;
        int allocation_errno;  // 0: the blocks are allocated
        size_t room;           // bytes the disk takes before it is full
        uint16_t error;        // 0: the write succeeds
        uint16_t moved;
        const char* after;
        bool partial;
    };
    const Case cases[] = {
        {"Room", 0, 100, 0, 4, "WXYZ456789", false},
        {"FullBeforeAllocation", ENOSPC, 100, dos_err::disk_full, 0, "0123456789", false},
        {"NoAllocationNoRoom", EOPNOTSUPP, 0, dos_err::disk_full, 0, "0123456789", false},
        // Two bytes land, then the disk is full; the restore of those two is refused too.
        {"NoAllocationPartWay", EOPNOTSUPP, 2, 0, 2, "WX23456789", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file("U.DAT", digits(10));
        size_t room = c.room;
        HostIo io = holes_everywhere();
        io.fallocate = [&c](int, int, off_t, off_t) {
            errno = c.allocation_errno;
            return c.allocation_errno == 0 ? 0 : -1;
        };
        io.pwrite = [&room](int fd, const void* buf, size_t n, off_t off) -> ssize_t {
            if (room == 0) {
                errno = ENOSPC;
                return -1;
            }
            ssize_t done = ::pwrite(fd, buf, std::min(n, room), off);
            room -= static_cast<size_t>(done);
            return done;
        };
        auto d = dos(io);
        uint16_t h = 0;
        ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
        const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
        uint16_t moved = 0;
        DosResult r = d->write(h, text, 4, moved);
        EXPECT_EQ(r.error, c.error);
        if (!r.failed) {
            EXPECT_EQ(moved, c.moved);
        }
        uint32_t pos = 0;
        ASSERT_FALSE(d->move_position(h, 1, 0, pos).failed);
        EXPECT_EQ(pos, c.error != 0 ? 0u : c.moved) << "the position moves by what landed";
        EXPECT_EQ(d->notes().partial_write, c.partial);
        d->close(h);
        EXPECT_EQ(content("U.DAT").substr(0, 10), c.after);
    }
}

// The host calls of a disk that cannot allocate ahead and fills part way through a write:
// the first write call takes two bytes and the next fails; the restore then has room.
HostIo disk_filling_part_way(int& calls) {
    HostIo io = holes_everywhere();
    io.fallocate = [](int, int, off_t, off_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    io.pwrite = [&calls](int fd, const void* buf, size_t n, off_t off) -> ssize_t {
        if (++calls == 2) {
            errno = ENOSPC;
            return -1;
        }
        return ::pwrite(fd, buf, calls == 1 ? std::min<size_t>(n, 2) : n, off);
    };
    return io;
}

TEST_F(PosixDosTest, PutsBackWhatLandedWhenTheDiskFillsPartWay) {
    file("U.DAT", digits(10));
    int calls = 0;
    auto d = dos(disk_filling_part_way(calls));
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
    uint16_t moved = 0;
    EXPECT_EQ(d->write(h, text, 4, moved).error, dos_err::disk_full);
    EXPECT_FALSE(d->notes().partial_write);
    EXPECT_EQ(d->notes().host_error, ENOSPC);
    d->close(h);
    EXPECT_EQ(content("U.DAT").substr(0, 10), digits(10));
}

// A file whose blocks seem to cover it is taken to have no holes, but blocks allocated past
// its end may make up for one: a write there that fills the disk part way is put back too.
TEST_F(PosixDosTest, PutsBackWhatLandedInAFileTakenToHaveNoHoles) {
    file("U.DAT", digits(10));
    int calls = 0;
    HostIo io = disk_filling_part_way(calls);
    io.seek_hole = system_io().seek_hole;
    int allocations = 0;
    io.fallocate = [&allocations](int, int, off_t, off_t) {
        ++allocations;
        errno = EOPNOTSUPP;
        return -1;
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
    uint16_t moved = 0;
    EXPECT_EQ(d->write(h, text, 4, moved).error, dos_err::disk_full);
    EXPECT_EQ(allocations, 0) << "the file was not taken to have no holes";
    EXPECT_FALSE(d->notes().partial_write);
    d->close(h);
    EXPECT_EQ(content("U.DAT").substr(0, 10), digits(10));
}

// A record just read is rewritten: the bytes to put back come from the read-ahead, as they
// were before the write, and not from a read of the file it has changed in part.
TEST_F(PosixDosTest, PutsBackFromTheReadAheadWhatLandedWhenTheDiskFillsPartWay) {
    file("U.DAT", digits(12));
    int reads = 0;
    int calls = 0;
    HostIo io = disk_filling_part_way(calls);
    io.pread = [&reads](int fd, void* buf, size_t n, off_t off) {
        ++reads;
        return ::pread(fd, buf, n, off);
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    uint8_t record[4] = {};
    uint16_t moved = 0;
    // The first read goes on its own, the next fills the read-ahead.
    ASSERT_FALSE(d->read(h, record, 4, moved).failed);
    ASSERT_FALSE(d->read(h, record, 4, moved).failed);
    const int reads_before = reads;
    uint32_t pos = 0;
    ASSERT_FALSE(d->move_position(h, 0, 4, pos).failed);
    const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
    EXPECT_EQ(d->write(h, text, 4, moved).error, dos_err::disk_full);
    EXPECT_FALSE(d->notes().partial_write);
    EXPECT_EQ(reads, reads_before) << "the bytes put back were read again from the file";
    ASSERT_FALSE(d->move_position(h, 0, 4, pos).failed);
    ASSERT_FALSE(d->read(h, record, 4, moved).failed);
    EXPECT_EQ(std::string(record, record + 4), "4567") << "the read-ahead took in a failed write";
    d->close(h);
    EXPECT_EQ(content("U.DAT").substr(0, 12), digits(12));
}

// A file without holes has every block a rewrite needs: nothing is allocated ahead.
TEST_F(PosixDosTest, AFileWithoutHolesIsNotAllocatedAhead) {
    file("U.DAT", digits(10));
    int allocations = 0;
    HostIo io = system_io();
    io.fallocate = [&allocations](int fd, int mode, off_t at, off_t n) {
        ++allocations;
        return ::fallocate(fd, mode, at, n);
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
    uint16_t moved = 0;
    ASSERT_FALSE(d->write(h, text, 4, moved).failed);
    EXPECT_EQ(allocations, 0);
    uint32_t pos = 0;
    ASSERT_FALSE(d->move_position(h, 0, 8, pos).failed);
    ASSERT_FALSE(d->write(h, text, 4, moved).failed);  // past the end: allocated first
    EXPECT_EQ(allocations, 1);
    d->close(h);
    EXPECT_EQ(content("U.DAT"), "WXYZ4567WXYZ");
}

// In a file with holes, only a write whose range holds one is allocated ahead; where the
// blocks are found, the range found is remembered, so a write inside it asks nothing.
TEST_F(PosixDosTest, OnlyAWriteOverAHoleIsAllocatedAhead) {
    sparse_file("U.DAT", std::string(4096, 'a'));  // one block of data, then a hole
    {
        const int fd = ::open(at("U.DAT").c_str(), O_RDONLY);
        const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
        ::close(fd);
        if (hole != 4096) GTEST_SKIP() << "the file system shows no hole after the first block";
    }
    int allocations = 0;
    int queries = 0;
    HostIo io = system_io();
    io.fallocate = [&allocations](int fd, int mode, off_t at, off_t n) {
        ++allocations;
        return ::fallocate(fd, mode, at, n);
    };
    io.seek_hole = [&queries](int fd, off_t at) {
        ++queries;
        return ::lseek(fd, at, SEEK_HOLE);
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    const int queries_at_open = queries;
    const uint8_t text[4] = {'W', 'X', 'Y', 'Z'};
    struct Step { uint32_t at; int allocations, queries; };
    // At 8194 the write reaches past the 4 bytes allocated at 8192: the block they lie in
    // is found, and known from then on.
    for (Step step : {Step{8, 0, 1}, Step{100, 0, 1}, Step{4094, 1, 2}, Step{8192, 2, 3},
                      Step{8194, 2, 4}, Step{8300, 2, 4}}) {
        SCOPED_TRACE(step.at);
        uint32_t pos = 0;
        uint16_t moved = 0;
        ASSERT_FALSE(d->move_position(h, 0, static_cast<int32_t>(step.at), pos).failed);
        ASSERT_FALSE(d->write(h, text, 4, moved).failed);
        EXPECT_EQ(allocations, step.allocations);
        EXPECT_EQ(queries - queries_at_open, step.queries);
    }
    d->close(h);
    const std::string after = content("U.DAT");
    EXPECT_EQ(after.substr(6, 8), "aaWXYZaa");
    EXPECT_EQ(after.substr(4092, 8), std::string("aaWXYZ\0\0", 8));
    EXPECT_EQ(after.substr(8192, 6), "WXWXYZ");
    EXPECT_EQ(after.substr(8300, 4), "WXYZ");
}

// The write-out of the range written is started each time it spans a step, as the writes
// go; a start that fails changes nothing (the fsync of the close still reports a failure),
// and what is left below a step goes out with that fsync.
TEST_F(PosixDosTest, StartsTheWriteOutOfEachStepWritten) {
    constexpr size_t record = 32768;
    constexpr uint64_t size = DosCore::write_back_step * 5 / 2;
    file("U.DAT", "");
    fs::resize_file(at("U.DAT"), size);
    std::vector<std::pair<off_t, off_t>> started;
    int syncs = 0;
    HostIo io = system_io();
    io.start_write_out = [&started](int, off_t at, off_t n) {
        started.emplace_back(at, n);
        errno = EIO;
        return -1;
    };
    io.fsync = [&syncs, &started](int fd) {
        ++syncs;
        EXPECT_FALSE(started.empty()) << "the write-out was started only by the close";
        return fd >= 0 ? 0 : -1;
    };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    const std::vector<uint8_t> bytes(record, 'R');
    uint64_t last_end = 0;
    for (uint64_t at = 0; at + record <= size; at += 2 * record) {  // every second record
        uint32_t pos = 0;
        uint16_t moved = 0;
        ASSERT_FALSE(d->move_position(h, 0, static_cast<int32_t>(at), pos).failed);
        ASSERT_FALSE(d->write(h, bytes.data(), record, moved).failed);
        ASSERT_EQ(moved, record);
        last_end = at + record;
    }
    EXPECT_EQ(syncs, 0);
    EXPECT_FALSE(d->close(h).failed);
    EXPECT_EQ(syncs, 1);
    // Each started range begins at a write and ends at one, reaches at least a step, and
    // follows the one before; what is left after the last is less than a step.
    ASSERT_EQ(started.size(), 2u);
    uint64_t next = 0;
    for (const auto& [from, count] : started) {
        EXPECT_GE(static_cast<uint64_t>(from), next);
        EXPECT_EQ(from % (2 * record), 0u);
        EXPECT_EQ((from + count) % (2 * record), record);
        EXPECT_GE(static_cast<uint64_t>(count), DosCore::write_back_step);
        EXPECT_LT(static_cast<uint64_t>(count), DosCore::write_back_step + 2 * record);
        next = static_cast<uint64_t>(from + count);
    }
    EXPECT_LT(last_end - next, DosCore::write_back_step);
    std::string after(2 * record, '?');
    std::ifstream(at("U.DAT"), std::ios::binary).read(after.data(), 2 * record);
    EXPECT_EQ(after, std::string(record, 'R') + std::string(record, '\0'));
}

// A record read through the read-ahead and written back changed: the record's bytes as
// read, the record with its change, and the host writes and allocations made.
struct Rewrite {
    std::string read;
    std::string written;
    std::vector<std::pair<off_t, size_t>> writes;
    std::vector<std::pair<off_t, off_t>> allocations;
    DosResult result;
    uint16_t moved = 0;
    uint32_t position = 0;
};

constexpr uint32_t rewrite_record = 300;

// Reads record 1 (of rewrite_record bytes, after record 0, whose read goes on its own and
// lets the next fill the read-ahead), lets `meanwhile` run, and writes it back with `change`
// made to it. The host calls go through io, the writes and allocations recorded.
void rewrite_record_1(PosixDos& dos, const std::function<void(std::string&)>& change,
                      const std::function<void()>& meanwhile, Rewrite& out) {
    uint16_t h = 0;
    EXPECT_FALSE(dos.open("U.DAT", read_write, h).failed);
    std::string record(rewrite_record, '?');
    uint16_t moved = 0;
    uint32_t pos = 0;
    EXPECT_FALSE(dos.read(h, reinterpret_cast<uint8_t*>(record.data()), rewrite_record, moved).failed);
    EXPECT_FALSE(dos.read(h, reinterpret_cast<uint8_t*>(record.data()), rewrite_record, moved).failed);
    out.read = record;
    meanwhile();
    change(record);
    out.written = record;
    out.writes.clear();
    out.allocations.clear();
    EXPECT_FALSE(dos.move_position(h, 0, rewrite_record, pos).failed);
    out.result = dos.write(h, reinterpret_cast<const uint8_t*>(record.data()), rewrite_record, out.moved);
    EXPECT_FALSE(dos.move_position(h, 1, 0, out.position).failed);
    dos.close(h);
}

// The host calls of rewrite_record_1, recording the writes and allocations into out.
HostIo recording(HostIo io, Rewrite& out) {
    io.pwrite = [&out, next = io.pwrite](int fd, const void* buf, size_t n, off_t off) {
        out.writes.emplace_back(off, n);
        return next(fd, buf, n, off);
    };
    io.fallocate = [&out, next = io.fallocate](int fd, int mode, off_t at, off_t n) {
        out.allocations.emplace_back(at, n);
        return next(fd, mode, at, n);
    };
    return io;
}

// Only the bytes from the first to the last that differ from the read-ahead's copy go to
// the file, which ends byte for byte as a whole write would leave it.
TEST_F(PosixDosTest, ARewriteWritesOnlyTheBytesThatChange) {
    struct Case {
        const char* name;
        std::vector<size_t> changed;  // offsets in the record
        std::vector<std::pair<off_t, size_t>> writes;
    };
    const Case cases[] = {
        {"LevelField", {124, 125, 134}, {{rewrite_record + 124, 11}}},
        {"FirstByte", {0}, {{rewrite_record, 1}}},
        {"LastByte", {rewrite_record - 1}, {{2 * rewrite_record - 1, 1}}},
        {"TwoBytesApart", {10, 200}, {{rewrite_record + 10, 191}}},
        {"Everything", {0, rewrite_record - 1}, {{rewrite_record, rewrite_record}}},
        {"Nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file("U.DAT", digits(4096));
        Rewrite r;
        auto d = dos(recording(system_io(), r));
        rewrite_record_1(
            *d, [&](std::string& rec) { for (size_t at : c.changed) rec[at] = 'X'; }, [] {}, r);
        EXPECT_FALSE(r.result.failed);
        EXPECT_EQ(r.moved, rewrite_record);
        EXPECT_EQ(r.position, 2 * rewrite_record);
        EXPECT_EQ(r.writes, c.writes);
        std::string whole = digits(4096);
        whole.replace(rewrite_record, rewrite_record, r.written);
        EXPECT_EQ(content("U.DAT"), whole);
    }
}

// Another program changes another field of the record between its read and its rewrite:
// that change stands beside the rewritten field, whether the read-ahead served the record
// or it was read on its own, and however long ago the read was (its copy aged meanwhile).
TEST_F(PosixDosTest, AnotherProgramsChangeToOtherBytesOfTheRecordStands) {
    for (bool aged : {false, true}) {
        for (bool read_ahead : {true, false}) {
            SCOPED_TRACE(std::string(aged ? "aged" : "fresh") +
                         (read_ahead ? ", from the read-ahead" : ", read on its own"));
            file("U.DAT", digits(4096));
            uint64_t now_ms = 1000;
            HostIo io = system_io();
            io.monotonic_ms = [&now_ms] { return now_ms; };
            Rewrite r;
            auto d = dos(recording(io, r));
            uint16_t h = 0;
            ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
            const int other = ::open(at("U.DAT").c_str(), O_RDWR);
            ASSERT_GE(other, 0);
            std::string record(rewrite_record, '?');
            uint16_t moved = 0;
            uint32_t pos = 0;
            auto* bytes = reinterpret_cast<uint8_t*>(record.data());
            // Record 0's read goes on its own and lets the next fill the read-ahead.
            if (read_ahead) {
                ASSERT_FALSE(d->read(h, bytes, rewrite_record, moved).failed);
            } else {
                ASSERT_FALSE(d->move_position(h, 0, rewrite_record, pos).failed);
            }
            ASSERT_FALSE(d->read(h, bytes, rewrite_record, moved).failed);
            ASSERT_EQ(::pwrite(other, "THEIRS", 6, rewrite_record + 4), 6);
            if (aged) now_ms += ReadAhead::max_age_ms + 1;
            record.replace(124, 3, "NEW");
            r.writes.clear();
            ASSERT_FALSE(d->move_position(h, 0, rewrite_record, pos).failed);
            ASSERT_FALSE(d->write(h, bytes, rewrite_record, moved).failed);
            EXPECT_EQ(moved, rewrite_record);
            EXPECT_EQ(r.writes, (std::vector<std::pair<off_t, size_t>>{{rewrite_record + 124, 3}}));
            EXPECT_FALSE(d->close(h).failed);
            ::close(other);
            std::string expected = digits(4096);
            expected.replace(rewrite_record + 124, 3, "NEW");
            expected.replace(rewrite_record + 4, 6, "THEIRS");
            EXPECT_EQ(content("U.DAT"), expected);
        }
    }
}

// A rewrite of the changed bytes alone is still whole or nothing: a full disk fails the
// allocation of those bytes' blocks before any moves, and a disk that fills part way
// through them gets the bytes that landed back from the read-ahead's copy.
TEST_F(PosixDosTest, ARewriteOfTheChangedBytesLandsWholeOrNotAtAll) {
    for (bool allocation_fails : {true, false}) {
        SCOPED_TRACE(allocation_fails ? "full before the allocation" : "full part way");
        file("U.DAT", digits(4096));
        int calls = 0;
        HostIo io = disk_filling_part_way(calls);
        if (allocation_fails) {
            io.fallocate = [](int, int, off_t, off_t) {
                errno = ENOSPC;
                return -1;
            };
        }
        Rewrite r;
        auto d = dos(recording(io, r));
        rewrite_record_1(*d, [](std::string& rec) { rec.replace(124, 11, "XXXXXXXXXXX"); }, [] {}, r);
        EXPECT_EQ(r.result.error, dos_err::disk_full);
        EXPECT_EQ(r.allocations, (std::vector<std::pair<off_t, off_t>>{{rewrite_record + 124, 11}}));
        EXPECT_EQ(r.position, rewrite_record) << "the position moved";
        EXPECT_FALSE(d->notes().partial_write);
        EXPECT_EQ(content("U.DAT"), digits(4096));
    }
}

// The size query is one lseek to the end and no fstat (which would make every later
// write dirty the inode), and leaves the DOS position where it was.
TEST_F(PosixDosTest, TheSizeIsOneSeekToTheEnd) {
    file("U.DAT", digits(1000));
    int stats = 0;
    int seeks = 0;
    HostIo io = system_io();
    io.fstat = [&stats](int fd, struct stat* st) { return ++stats, ::fstat(fd, st); };
    io.seek_end = [&seeks](int fd) { return ++seeks, ::lseek(fd, 0, SEEK_END); };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    uint32_t pos = 0;
    ASSERT_FALSE(d->move_position(h, 0, 300, pos).failed);
    stats = 0;
    uint32_t size = 0;
    ASSERT_FALSE(d->file_size(h, size).failed);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(seeks, 1);
    EXPECT_EQ(stats, 0);
    ASSERT_FALSE(d->move_position(h, 1, 0, pos).failed);
    EXPECT_EQ(pos, 300u);
    EXPECT_FALSE(d->close(h).failed);
}

// A write looks at the size once its bytes land (to take back growth of a file cut
// meanwhile); the size asked for right after it, through the same handle, is that one.
// Any other call between them, and a second ask, take the size afresh.
TEST_F(PosixDosTest, TheSizeRightAfterAWriteIsTheOneTheWriteSaw) {
    file("U.DAT", digits(1000));
    int seeks = 0;
    HostIo io = system_io();
    io.seek_end = [&seeks](int fd) { return ++seeks, ::lseek(fd, 0, SEEK_END); };
    auto d = dos(io);
    uint16_t h = 0;
    ASSERT_FALSE(d->open("U.DAT", read_write, h).failed);
    uint32_t pos = 0;
    uint16_t moved = 0;
    const uint8_t tail[] = {'X', 'Y', 'Z'};
    ASSERT_FALSE(d->move_position(h, 0, 999, pos).failed);
    seeks = 0;
    ASSERT_FALSE(d->write(h, tail, 3, moved).failed);
    EXPECT_EQ(seeks, 1) << "the write looks at the size once";
    uint32_t size = 0;
    ASSERT_FALSE(d->file_size(h, size).failed);
    EXPECT_EQ(size, 1002u);
    EXPECT_EQ(seeks, 1) << "asked again right after the write";
    ASSERT_FALSE(d->file_size(h, size).failed);
    EXPECT_EQ(seeks, 2) << "a second ask is answered by the host";

    // Grown by another program after the write: a read between them sees it.
    ASSERT_FALSE(d->move_position(h, 0, 0, pos).failed);
    ASSERT_FALSE(d->write(h, tail, 3, moved).failed);
    {
        std::ofstream(at("U.DAT"), std::ios::binary | std::ios::app) << "more";
    }
    uint8_t buf[3];
    ASSERT_FALSE(d->read(h, buf, 3, moved).failed);
    seeks = 0;
    ASSERT_FALSE(d->file_size(h, size).failed);
    EXPECT_EQ(size, 1006u);
    EXPECT_EQ(seeks, 1);
    EXPECT_FALSE(d->close(h).failed);
}

// What the services remember for the line after the run.
TEST_F(PosixDosTest, NotesTheFileWrittenItsNamesAndTheLastFailure) {
    file("WC30/ALLUSERS.DAT", digits(10));
    fs::create_hard_link(at("WC30/ALLUSERS.DAT"), at("BACKUP.DAT"));
    auto d = dos();
    uint16_t h = 0;
    ASSERT_FALSE(d->open("wc30\\allusers.dat", read_write, h).failed);
    EXPECT_EQ(d->notes().written_path, at("WC30/ALLUSERS.DAT"));
    EXPECT_EQ(d->notes().written_links, 2u);
    d->close(h);
    EXPECT_TRUE(d->open("WC30\\NOPE.DAT", read_write, h).failed);
    EXPECT_EQ(d->notes().dos_name, "WC30\\NOPE.DAT");
    EXPECT_FALSE(d->notes().name_found);
    fs::permissions(at("BACKUP.DAT"), fs::perms::owner_read);
    EXPECT_TRUE(d->open("BACKUP.DAT", read_write, h).failed);
    EXPECT_TRUE(d->notes().name_found);
    EXPECT_EQ(d->notes().host_path, at("BACKUP.DAT"));
    EXPECT_EQ(d->notes().host_error, EACCES);
}

TEST_F(PosixDosTest, HostPathOfADosNameAndItsRivals) {
    file("WC30/ALLUSERS.DAT", "");
    auto d = dos();
    EXPECT_EQ(d->candidates("wc30\\allusers.dat").paths, std::vector<std::string>{at("WC30/ALLUSERS.DAT")});
    EXPECT_TRUE(d->candidates("WC30\\NOPE.DAT").paths.empty());
    char drive = 'x';
    EXPECT_FALSE(d->name_has_rivals(std::string_view("\\WC30\\ALLUSERS.DAT\0", 19), drive));
    file("allusers.dat", "");  // the current directory's own: a rival of the guessed root
    ASSERT_TRUE(d->name_has_rivals(std::string_view("\\WC30\\ALLUSERS.DAT\0", 19), drive));
    EXPECT_EQ(drive, 'C');
    EXPECT_EQ(d->notes().rivals, (std::vector<std::string>{at("WC30/ALLUSERS.DAT"),
                                                           at("allusers.dat")}));
}

// The file the rivals query vouched for is the one opened, whatever appears meanwhile.
TEST_F(PosixDosTest, ANameWithoutRivalsKeepsMeaningTheFileFound) {
    file("WC30/ALLUSERS.DAT", "live");
    auto d = dos();
    const std::string_view name("\\WC30\\allusers.dat\0", 19);
    char drive = 0;
    ASSERT_FALSE(d->name_has_rivals(name, drive));
    file("WC30/allusers.dat", "stray");  // an exact match, which a lookup would take first
    uint16_t h = 0;
    ASSERT_FALSE(d->open(name, 2, h).failed);
    EXPECT_EQ(d->notes().written_path, at("WC30/ALLUSERS.DAT"));
    d->close(h);
    fs::remove(at("WC30/ALLUSERS.DAT"));
    DosResult gone = d->open(name, 2, h);
    EXPECT_TRUE(gone.failed);
    EXPECT_EQ(gone.error, dos_err::file_not_found) << "not the other file";
}

TEST(DosErrorTable, MapsHostErrors) {
    const std::pair<int, uint16_t> cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4}, {ENFILE, 4},
        {EACCES, 5}, {EPERM, 5},   {EROFS, 5},        {EISDIR, 5}, {EBADF, 6}, {ENOMEM, 8},
        {EWOULDBLOCK, 32}, {ENOSPC, 39}, {EDQUOT, 39}, {EINVAL, dos_err::general_failure},
    };
    for (auto [host, dos] : cases) EXPECT_EQ(dos_error_for_errno(host), dos) << host;
    EXPECT_TRUE(is_device_error(EIO));
    EXPECT_FALSE(is_device_error(ENOENT));
}

}  // namespace
}  // namespace relevel
