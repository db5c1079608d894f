#include "wcdata/record_access.h"

#include <gtest/gtest.h>

#include <string>

#include "data_rig.h"

namespace relevel {
namespace {

using fakes::DataRig;

// A DOS whose writes stop short, as on a full disk.
class FullDiskDos final : public fakes::MemoryDos {
public:
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override {
        return MemoryDos::write(handle, buffer, count < room ? count : room, moved);
    }
    uint16_t room = 10;
};

// A DOS that keeps the name bytes of the last open as they were passed.
class NameKeepingDos final : public fakes::MemoryDos {
public:
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override {
        raw_name = std::string(name);
        return MemoryDos::open(name, mode, handle);
    }
    std::string raw_name;
};

fakes::Bytes numbered(std::size_t n) {
    fakes::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(OpenDataFile, PassesNameWithNulAndModeAndKeepsHandle) {
    DataRig<NameKeepingDos> rig;
    rig.add("MAKEWILD.DAT", numbered(10));
    open_data_file(rig.state, "MAKEWILD.DAT", 0x40);
    ASSERT_EQ(rig.dos.calls_of("open"), 1);
    EXPECT_EQ(rig.dos.raw_name, std::string("MAKEWILD.DAT\0", 13));
    for (const auto& call : rig.dos.log)
        if (call.service == "open") { EXPECT_EQ(call.mode, 0x40); }
    EXPECT_NE(rig.state.open_handle, 0);
    EXPECT_TRUE(rig.dos.is_open(rig.state.open_handle));

    close_data_file(rig.state);
    EXPECT_EQ(rig.state.open_handle, 0);
    EXPECT_EQ(rig.dos.open_count(), 0);
}

TEST(OpenDataFile, MissingFileEndsTheRunWithItsECode) {
    DataRig<> rig;
    uint16_t ecode = rig.ecode_of([&] { open_data_file(rig.state, "NONE.DAT", 2); });
    EXPECT_EQ(ecode, 258);
    EXPECT_EQ(rig.last_status, exit_status::failed);
    EXPECT_EQ(rig.state.open_handle, 0);
    EXPECT_NE(rig.console.screen.row_text(22).find("ECode error: 258, Element: 0"),
              std::string::npos);
}

TEST(CloseDataFile, WithNoHandleMakesNoCall) {
    DataRig<> rig;
    close_data_file(rig.state);
    EXPECT_TRUE(rig.dos.log.empty());
}

TEST(CloseDataFile, FailedCloseEndsTheRun) {
    DataRig<> rig;
    rig.state.open_handle = 9;  // not open
    EXPECT_EQ(rig.ecode_of([&] { close_data_file(rig.state); }), 256 + dos_err::invalid_handle);
}

TEST(ReadBlock, AtZeroRewindsEvenAfterOtherReads) {
    DataRig<> rig;
    const fakes::Bytes data = numbered(1000);
    rig.add("F.DAT", data);
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 256);
    EXPECT_EQ(read_block(rig.state, 0), 256);
    EXPECT_EQ(read_block(rig.state, 512), 256);
    EXPECT_EQ(rig.state.record_buffer, fakes::Bytes(data.begin() + 512, data.begin() + 768));
    EXPECT_EQ(read_block(rig.state, 0), 256);
    EXPECT_EQ(rig.state.record_buffer, fakes::Bytes(data.begin(), data.begin() + 256));
}

TEST(ReadBlock, ShortAndPastTheEndReadsAreNoFailure) {
    DataRig<> rig;
    rig.add("F.DAT", numbered(300));
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 256);
    EXPECT_EQ(read_block(rig.state, 256), 44);
    // The bytes not read keep the spaces of the fresh buffer.
    EXPECT_EQ(rig.state.record_buffer[44], ' ');
    EXPECT_EQ(rig.state.record_buffer[255], ' ');
    EXPECT_EQ(read_block(rig.state, 300), 0);
    EXPECT_EQ(read_block(rig.state, 5000), 0);
    EXPECT_EQ(rig.state.ecode, 0);
}

TEST(ReadBlock, PositionBeyondTheDosRangeIsTheEndOfTheData) {
    DataRig<> rig;
    rig.add("F.DAT", numbered(300));
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 256);
    const std::size_t calls = rig.dos.log.size();
    EXPECT_EQ(read_block(rig.state, int64_t{1} << 32), 0);
    EXPECT_EQ(read_block(rig.state, record_position(140000, 32767)), 0);
    EXPECT_EQ(rig.dos.log.size(), calls);
    // DOS positions are unsigned 32 bits: these are still asked of DOS.
    for (int64_t position : {int64_t{1} << 31, (int64_t{1} << 32) - 1}) {
        EXPECT_EQ(read_block(rig.state, position), 0);
        EXPECT_GT(rig.dos.log.size(), calls);
        EXPECT_EQ(rig.state.ecode, 0);
    }
}

TEST(ReadBlock, FailedReadEndsTheRun) {
    DataRig<> rig;
    rig.add("F.DAT", numbered(300));
    open_data_file(rig.state, "F.DAT", 1);  // write-only: reads are refused
    set_record_length(rig.state, 16);
    EXPECT_EQ(rig.ecode_of([&] { read_block(rig.state, 16); }), 256 + dos_err::access_denied);
}

TEST(WriteBlock, WritesWholeBufferAtPositionAndRewindsAtZero) {
    DataRig<> rig;
    rig.add("F.DAT", numbered(600));
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 100);
    read_block(rig.state, 300);
    rig.state.record_buffer.assign(100, 'W');
    write_block(rig.state, 200);
    rig.state.record_buffer.assign(100, 'Z');
    write_block(rig.state, 0);
    const fakes::Bytes after = rig.file("F.DAT");
    fakes::Bytes expected = numbered(600);
    std::fill(expected.begin(), expected.begin() + 100, 'Z');
    std::fill(expected.begin() + 200, expected.begin() + 300, 'W');
    EXPECT_EQ(after, expected);
}

TEST(WriteBlock, ShortWriteIsADiskFullFailure) {
    DataRig<FullDiskDos> rig;
    rig.add("F.DAT", numbered(600));
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 100);
    EXPECT_EQ(rig.ecode_of([&] { write_block(rig.state, 200); }), 256 + 39);
    EXPECT_EQ(rig.last_status, exit_status::failed);
    EXPECT_NE(rig.console.screen.row_text(22).find("ECode error: 295, Element: 0"),
              std::string::npos);
}

TEST(WriteBlock, WholeWriteOnTheFullDiskDosSucceeds) {
    DataRig<FullDiskDos> rig;
    rig.dos.room = 100;
    rig.add("F.DAT", numbered(600));
    open_data_file(rig.state, "F.DAT", 2);
    set_record_length(rig.state, 100);
    EXPECT_EQ(rig.ecode_of([&] { write_block(rig.state, 200); }), 0);
}

TEST(SetRecordLength, FillsWithSpaces) {
    DataRig<> rig;
    rig.state.record_buffer.assign(10, 'x');
    set_record_length(rig.state, 592);
    EXPECT_EQ(rig.state.record_buffer, RecordBuffer(592, ' '));
}

}  // namespace
}  // namespace relevel
