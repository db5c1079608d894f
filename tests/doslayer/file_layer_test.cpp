#include "doslayer/file_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/faulty_dos.h"
#include "fakes/memory_dos.h"

namespace relevel {
namespace {

using fakes::DosCallKind;
using fakes::FaultyDos;
using fakes::MemoryDos;

std::string z(const std::string& name) { return name + std::string(1, '\0'); }

// n bytes, each the value of its offset modulo 251.
std::string numbered_bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

struct NullHandler final : CriticalErrorHandler {
    uint8_t on_critical_error(uint16_t) override { return critical_answer::abort; }
};

class FileLayerTest : public ::testing::Test {
protected:
    FileLayerTest() {
        dos.add_file("ALLUSERS.DAT", numbered_bytes(1000));
        dos.add_file("SECLEVEL.DAT", "levels", fakes::attr::read_only | fakes::attr::archive);
        dos.add_directory("USERS");
    }
    uint16_t open_file(const std::string& name, uint16_t mode = 2) {
        uint16_t handle = 0, ecode = 99;
        file_open(layer, file_action::open_existing, z(name), mode, handle, ecode);
        EXPECT_EQ(ecode, 0);
        return handle;
    }

    MemoryDos dos;
    FileLayer layer{dos};
};

TEST_F(FileLayerTest, OpenGivesHandleOrDosErrorAndKeepsHandleOnFailure) {
    struct Case {
        std::string name;  // as passed, NUL included
        uint16_t mode;
        uint16_t ecode;
        bool opened;
    };
    const std::vector<Case> cases = {
        {z("ALLUSERS.DAT"), 2, 0, true},
        {z("allusers.dat"), 0x40, 0, true},
        {z("MISSING.DAT"), 2, 258, false},
        {std::string(1, '\0'), 2, 258, false},  // only the NUL: DOS is still asked
        {z("NODIR\\ALLUSERS.DAT"), 2, 259, false},
        {z("ALLUSERS.DAT"), 0x0003, 268, false},  // access code 3 is invalid
        {z("SECLEVEL.DAT"), 2, 261, false},       // read-only file opened for writing
        {z("SECLEVEL.DAT"), 0x0140, 0, true},     // only the low byte is the mode
        {z("USERS"), 0, 261, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
        dos.log.clear();
        uint16_t handle = 0, ecode = 77;
        file_open(layer, file_action::open_existing, c.name, c.mode, handle, ecode);
        EXPECT_EQ(ecode, c.ecode);
        if (c.opened) {
            EXPECT_GE(handle, 5);
            EXPECT_TRUE(dos.is_open(handle));
            dos.handles.erase(handle);
        } else {
            EXPECT_EQ(handle, 0);
        }
        ASSERT_EQ(dos.calls_of("open"), 1);
        for (const auto& call : dos.log)
            if (call.service == "open") {
                EXPECT_EQ(call.mode, c.mode & 0xFF);
            }
    }
}

TEST_F(FileLayerTest, EmptyNameClosesAndLeavesHandleVariableAlone) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    const uint16_t opened = handle;
    uint16_t ecode = 77;
    // The action is not looked at for a close.
    file_open(layer, file_action::open_existing, std::string(), 0, handle, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(handle, opened);
    EXPECT_FALSE(dos.is_open(opened));
    EXPECT_EQ(dos.calls_of("open"), 1);

    // Closing it once more fails with invalid handle; the variable still holds it.
    file_open(layer, file_action::close, std::string(), 0, handle, ecode);
    EXPECT_EQ(ecode, 256 + dos_err::invalid_handle);
    EXPECT_EQ(handle, opened);
}

TEST_F(FileLayerTest, SizeRewindGivesSizeAndPutsPositionBackToStart) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    uint8_t buffer[10] = {};
    uint16_t count = 10, ecode = 77;
    file_transfer(layer, handle, file_action::read, 500, buffer, count, ecode);
    ASSERT_EQ(ecode, 0);

    uint32_t size = 0;
    file_size_rewind(layer, handle, size, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(size, 1000u);
    count = 10;
    file_transfer(layer, handle, file_action::read, 0, buffer, count, ecode);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[9], 9);
}

// The size check of a rewrite leaves the position where it was (DOS's way: moves to the
// end and back), and a failure leaves the size untouched.
TEST_F(FileLayerTest, FileSizeGivesTheSizeAndLeavesThePositionAlone) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    uint8_t buffer[10] = {};
    uint16_t count = 10, ecode = 77;
    file_transfer(layer, handle, file_action::read, 500, buffer, count, ecode);
    ASSERT_EQ(ecode, 0);
    uint32_t size = 0;
    file_size(layer, handle, size, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(size, 1000u);
    count = 10;
    file_transfer(layer, handle, file_action::read, 0, buffer, count, ecode);
    EXPECT_EQ(buffer[0], numbered_bytes(1000)[510]) << "read from where the last read ended";
    {
        FaultyDos faulty(dos, fakes::fail_call(DosCallKind::move, 2, dos_err::access_denied));
        FileLayer l(faulty);
        size = 1234;
        file_size(l, handle, size, ecode);
        EXPECT_EQ(ecode, 261);
        EXPECT_EQ(size, 1234u);
    }
}

TEST_F(FileLayerTest, SizeRewindStopsAtFirstFailedStepKeepingEarlierEffects) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    {
        // Move to the end fails: size untouched, no rewind attempted.
        FaultyDos faulty(dos, fakes::fail_call(DosCallKind::move, 1, dos_err::invalid_handle));
        FileLayer l(faulty);
        uint32_t size = 1234;
        uint16_t ecode = 0;
        dos.log.clear();
        file_size_rewind(l, handle, size, ecode);
        EXPECT_EQ(ecode, 262);
        EXPECT_EQ(size, 1234u);
        EXPECT_EQ(dos.calls_of("move"), 0);
    }
    {
        // The rewind fails: the size has already been written.
        FaultyDos faulty(dos, fakes::fail_call(DosCallKind::move, 2, dos_err::access_denied));
        FileLayer l(faulty);
        uint32_t size = 1234;
        uint16_t ecode = 0;
        file_size_rewind(l, handle, size, ecode);
        EXPECT_EQ(ecode, 261);
        EXPECT_EQ(size, 1000u);
    }
}

TEST_F(FileLayerTest, PositionZeroContinuesWhereTheLastTransferEnded) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    std::vector<uint8_t> buffer(256);
    uint16_t count = 256, ecode = 77;
    file_transfer(layer, handle, file_action::read, 0, buffer.data(), count, ecode);
    ASSERT_EQ(ecode, 0);
    dos.log.clear();
    count = 4;
    file_transfer(layer, handle, file_action::read, 0, buffer.data(), count, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(buffer[0], 256 % 251);
    EXPECT_EQ(dos.calls_of("move"), 0);

    count = 2;
    file_transfer(layer, handle, file_action::read, 600, buffer.data(), count, ecode);
    EXPECT_EQ(buffer[0], 600 % 251);
    EXPECT_EQ(dos.calls_of("move"), 1);
}

TEST_F(FileLayerTest, ReadsNearTheEndAreShortWithoutFailure) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    std::vector<uint8_t> buffer(592, 0xEE);
    struct Case {
        uint32_t position;
        uint16_t count_in;
        uint16_t count_out;
    };
    for (const Case& c : {Case{900, 592, 100}, Case{1000, 592, 0}, Case{5000, 16, 0}}) {
        SCOPED_TRACE(c.position);
        uint16_t count = c.count_in, ecode = 77;
        file_transfer(layer, handle, file_action::read, c.position, buffer.data(), count, ecode);
        EXPECT_EQ(ecode, 0);
        EXPECT_EQ(count, c.count_out);
    }
    EXPECT_EQ(buffer[100], 0xEE);  // nothing stored past the bytes read
}

TEST_F(FileLayerTest, WriteReplacesBytesInPlace) {
    uint16_t handle = open_file("ALLUSERS.DAT");
    uint8_t text[3] = {'A', 'B', 'C'};
    uint16_t count = 3, ecode = 77;
    file_transfer(layer, handle, file_action::write, 124, text, count, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(count, 3);
    const std::string& bytes = dos.bytes("ALLUSERS.DAT");
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(123, 5), std::string("\x7B" "ABC\x7F"));
}

TEST_F(FileLayerTest, FailedTransferLeavesCountAndSkipsLaterSteps) {
    uint16_t read_only = open_file("SECLEVEL.DAT", 0x40);
    uint8_t buffer[8] = {};
    uint16_t count = 8, ecode = 0;
    file_transfer(layer, read_only, file_action::write, 0, buffer, count, ecode);
    EXPECT_EQ(ecode, 261);
    EXPECT_EQ(count, 8);

    FaultyDos faulty(dos, fakes::fail_call(DosCallKind::move, 1, dos_err::invalid_handle));
    FileLayer l(faulty);
    dos.log.clear();
    file_transfer(l, read_only, file_action::read, 3, buffer, count, ecode);
    EXPECT_EQ(ecode, 262);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(dos.calls_of("read"), 0);
}

TEST_F(FileLayerTest, CriticalErrorsBecomeECodes) {
    struct Case {
        const char* what;
        fakes::DosFault fault;
        uint16_t ecode;
    };
    const std::vector<Case> cases = {
        {"critical, then DOS fails: DOS's error wins",
         fakes::critical_call(DosCallKind::read, 1, critical_err::read_fault), 256 + 83},
        {"critical, DOS reports success: the recorded code",
         fakes::critical_call(DosCallKind::read, 1, critical_err::read_fault, true), 0x0B},
        {"write protect (code 0), DOS reports success: no failure",
         fakes::critical_call(DosCallKind::read, 1, critical_err::write_protect, true), 0},
        {"plain DOS failure", fakes::fail_call(DosCallKind::read, 1, dos_err::lock_violation),
         256 + 33},
    };
    uint16_t handle = open_file("ALLUSERS.DAT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyDos faulty(dos, c.fault);
        FileLayer l(faulty);
        uint8_t buffer[4] = {};
        uint16_t count = 4, ecode = 77;
        file_transfer(l, handle, file_action::read, 1, buffer, count, ecode);
        EXPECT_EQ(ecode, c.ecode);
        if (c.fault.critical) {
            EXPECT_EQ(faulty.last_answer, critical_answer::fail);
        }
    }
}

TEST_F(FileLayerTest, CriticalCodeIsTheLowByteAndIsClearedAtEachEntry) {
    EXPECT_EQ(layer.on_critical_error(0x7F02), critical_answer::fail);
    EXPECT_EQ(layer.recorded_code, 2);

    // A code left from an earlier entry does not fail the next one.
    uint16_t handle = open_file("ALLUSERS.DAT");
    layer.recorded_code = 0x0C;
    uint32_t size = 0;
    uint16_t ecode = 77;
    file_size_rewind(layer, handle, size, ecode);
    EXPECT_EQ(ecode, 0);
}

TEST_F(FileLayerTest, CaptureIsInForceOnlyDuringEachEntry) {
    NullHandler platform_handler;
    dos.vector24 = &platform_handler;
    std::vector<CriticalErrorHandler*> during;
    dos.before_call = [&](std::string_view service) {
        if (service == "open" || service == "close" || service == "read" ||
            service == "write" || service == "move")
            during.push_back(dos.vector24);
    };
    auto check_restored = [&](const char* entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(dos.vector24, &platform_handler);
        EXPECT_FALSE(layer.capture_in_place);
        for (auto* h : during) EXPECT_EQ(h, &layer);
        EXPECT_FALSE(during.empty());
        during.clear();
    };

    uint16_t handle = 0, ecode = 0;
    file_open(layer, file_action::open_existing, z("MISSING.DAT"), 2, handle, ecode);
    ASSERT_NE(ecode, 0);
    check_restored("failed open");
    file_open(layer, file_action::open_existing, z("ALLUSERS.DAT"), 2, handle, ecode);
    ASSERT_EQ(ecode, 0);
    check_restored("open");
    uint32_t size = 0;
    file_size_rewind(layer, handle, size, ecode);
    check_restored("size and rewind");
    uint8_t buffer[4] = {};
    uint16_t count = 4;
    file_transfer(layer, handle, file_action::write, 8, buffer, count, ecode);
    check_restored("write");
    file_open(layer, file_action::close, std::string(), 0, handle, ecode);
    check_restored("close");
    file_transfer(layer, handle, file_action::read, 0, buffer, count, ecode);
    ASSERT_EQ(ecode, 262);
    check_restored("failed read");
}

TEST_F(FileLayerTest, InstallingTwiceKeepsTheFirstSavedHandler) {
    NullHandler platform_handler;
    dos.vector24 = &platform_handler;
    install_critical_capture(layer);
    layer.recorded_code = 5;
    install_critical_capture(layer);
    EXPECT_EQ(layer.recorded_code, 0);
    EXPECT_EQ(layer.saved_handler, &platform_handler);
    remove_critical_capture(layer);
    EXPECT_EQ(dos.vector24, &platform_handler);
    dos.vector24 = nullptr;
    remove_critical_capture(layer);  // not in place: nothing is set
    EXPECT_EQ(dos.vector24, nullptr);
}

}  // namespace
}  // namespace relevel
