#include "wcdata/user_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_rig.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel {
namespace {

using fakes::AllusersSpec;
using fakes::DataRig;
using fakes::UserSpec;

constexpr const char* user_file = "C:\\WC30\\ALLUSERS.DAT";

template <class Dos = fakes::MemoryDos>
struct UserRig : DataRig<Dos> {
    explicit UserRig(const AllusersSpec& spec) {
        this->add(user_file, fakes::allusers_bytes(spec));
        this->state.bbs_config.user_file_path = user_file;
    }
    // Reads records 1, 2, ... to the end of the data; gives their statuses and views.
    std::vector<std::pair<UserRecordStatus, UserRecordView>> read_all() {
        std::vector<std::pair<UserRecordStatus, UserRecordView>> out;
        for (int32_t n = 1; n < 100; ++n) {
            UserRecordView view{"stale", "stale"};
            UserRecordStatus s = read_user_record(this->state, n, view);
            if (s == UserRecordStatus::end_of_data) break;
            out.emplace_back(s, view);
        }
        return out;
    }
};

struct LengthCase {
    const char* name;
    AllusersSpec spec;
    int32_t record_length;
    int records;  // whole records before end_of_data
};

class HeaderLength : public testing::TestWithParam<LengthCase> {};

TEST_P(HeaderLength, SetsRecordLengthAndBuffer) {
    const LengthCase& c = GetParam();
    UserRig<> rig(c.spec);
    open_user_database(rig.state);
    EXPECT_EQ(rig.state.user_record_length, c.record_length);
    EXPECT_EQ(rig.state.record_buffer, RecordBuffer(static_cast<std::size_t>(c.record_length), ' '));
    EXPECT_NE(rig.state.open_handle, 0);
    EXPECT_EQ(static_cast<int>(rig.read_all().size()), c.records);
}

const std::vector<UserSpec> three_users(3);

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLength,
    testing::Values(
        LengthCase{"Word0100", {.record_length = 256, .users = three_users}, 256, 3},
        LengthCase{"Word7FFF", {.record_length = 32767, .users = three_users}, 32767, 3},
        LengthCase{"Word8000", {.record_length = 256, .length_word = 0x8000, .users = three_users},
                   256, 3},
        LengthCase{"WordFFFF", {.record_length = 256, .length_word = 0xFFFF, .users = three_users},
                   256, 3},
        LengthCase{"Shortest", {.record_length = 135, .users = three_users}, 135, 3},
        LengthCase{"PartialTail",
                   {.record_length = 200, .users = three_users, .partial_tail = 199}, 200, 3},
        LengthCase{"HeaderOnly", {.record_length = 300}, 300, 0},
        // The header ends inside the length word: its missing byte reads as a space.
        LengthCase{"Header13", {.record_length = 0x07, .size = 13}, 0x2007, 0},
        LengthCase{"Header12", {.size = 12}, 0x2020, 0},
        LengthCase{"Empty", {.size = 0}, 0x2020, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenUserDatabase, OpensReadWriteUnderEveryDosAndReadsSixteenBytes) {
    for (int16_t dos_class : {int16_t{4}, int16_t{2}}) {
        UserRig<> rig({.users = three_users});
        rig.state.dos_class = dos_class;
        open_user_database(rig.state);
        for (const auto& call : rig.dos.log) {
            if (call.service == "open") {
                EXPECT_EQ(call.mode, 2);
                EXPECT_EQ(call.name, user_file);
            }
            if (call.service == "read") { EXPECT_EQ(call.value, 16); }
        }
    }
}

TEST(OpenUserDatabase, MissingFileEndsTheRun) {
    UserRig<> rig({});
    rig.state.bbs_config.user_file_path = "C:\\NOWHERE\\ALLUSERS.DAT";
    EXPECT_EQ(rig.ecode_of([&] { open_user_database(rig.state); }), 259);
}

struct ViewCase {
    const char* name;
    UserSpec user;
    UserRecordStatus status;
    std::string user_name;
    std::string level;
};

class RecordView : public testing::TestWithParam<ViewCase> {};

TEST_P(RecordView, TakesStatusNameAndLevelAsStored) {
    const ViewCase& c = GetParam();
    UserRig<> rig({.users = {UserSpec{}, c.user}});
    open_user_database(rig.state);
    const auto records = rig.read_all();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].first, c.status);
    EXPECT_EQ(records[1].second.user_name, c.user_name);
    EXPECT_EQ(records[1].second.security_level, c.level);
}

const std::string name25(25, 'N');

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordView,
    testing::Values(
        ViewCase{"Active", {}, UserRecordStatus::active, "JOHN DOE", "NEWUSER"},
        ViewCase{"Status1", {.status = 1}, UserRecordStatus::inactive, "JOHN DOE", "NEWUSER"},
        ViewCase{"StatusMinus1", {.status = -1}, UserRecordStatus::inactive, "JOHN DOE",
                 "NEWUSER"},
        ViewCase{"Status256", {.status = 256}, UserRecordStatus::inactive, "JOHN DOE", "NEWUSER"},
        ViewCase{"Name25", {.name = name25}, UserRecordStatus::active, name25, "NEWUSER"},
        ViewCase{"NameLength26", {.name_length = 26}, UserRecordStatus::active, "", "NEWUSER"},
        ViewCase{"NameLength255", {.name_length = 255}, UserRecordStatus::active, "", "NEWUSER"},
        ViewCase{"NameLength0", {.name_length = 0}, UserRecordStatus::active, "", ""},
        ViewCase{"LevelLength0", {.level_length = 0}, UserRecordStatus::active, "JOHN DOE", ""},
        ViewCase{"LevelLength11", {.level_length = 11}, UserRecordStatus::active, "JOHN DOE", ""},
        ViewCase{"LevelLength255", {.level_length = 255}, UserRecordStatus::active, "JOHN DOE",
                 ""},
        ViewCase{"LowerCaseAndSpaces", {.name = "jo  ann ", .level = "newuser  "},
                 UserRecordStatus::active, "jo  ann ", "newuser  "},
        ViewCase{"NulBytes", {.name = std::string("A\0B", 3), .level = std::string("\0L", 2)},
                 UserRecordStatus::active, std::string("A\0B", 3), std::string("\0L", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

class Rewrite : public testing::TestWithParam<std::size_t> {};

TEST_P(Rewrite, ChangesOnlyTheLevelFieldOfThatRecord) {
    const std::size_t r = GetParam();
    UserRig<> rig({.record_length = r, .users = {UserSpec{}, UserSpec{}, UserSpec{}}});
    const fakes::Bytes before = rig.file(user_file);
    open_user_database(rig.state);
    UserRecordView view;
    ASSERT_EQ(read_user_record(rig.state, 2, view), UserRecordStatus::active);
    rewrite_user_level(rig.state, 2, make_counted_field("SYSOP", 10));

    const fakes::Bytes after = rig.file(user_file);
    ASSERT_EQ(after.size(), before.size());
    const std::string field = "\x05" "SYSOP     ";
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::size_t at = 2 * r + allusers_layout::level_offset;
        const uint8_t expected = i >= at && i < at + 11 ? static_cast<uint8_t>(field[i - at])
                                                        : before[i];
        if (after[i] != expected) ADD_FAILURE() << "byte " << i << " differs";
    }
    ASSERT_EQ(read_user_record(rig.state, 2, view), UserRecordStatus::active);
    EXPECT_EQ(view.security_level, "SYSOP");
}

INSTANTIATE_TEST_SUITE_P(RecordLengths, Rewrite, testing::Values(135, 256, 1024, 32767));

TEST(RewriteUserLevel, ShortWriteIsAFailure) {
    class FullDiskDos final : public fakes::MemoryDos {
    public:
        DosResult write(uint16_t h, const uint8_t* b, uint16_t count, uint16_t& moved) override {
            return MemoryDos::write(h, b, count / 2, moved);
        }
    };
    UserRig<FullDiskDos> rig({.users = three_users});
    open_user_database(rig.state);
    UserRecordView view;
    read_user_record(rig.state, 1, view);
    EXPECT_EQ(rig.ecode_of([&] { rewrite_user_level(rig.state, 1, make_counted_field("X", 10)); }),
              256 + 39);
}

// Another program cut the file short after the record was read, through its end or
// before it: the record is not written back past the new end, and the file keeps its size.
TEST(RewriteUserLevel, ARecordTheFileNoLongerHoldsWholeIsNotWritten) {
    for (std::size_t cut_to : {std::size_t{2 * 256 + 200}, std::size_t{256}}) {
        UserRig<> rig({.users = three_users});
        open_user_database(rig.state);
        UserRecordView view;
        ASSERT_EQ(read_user_record(rig.state, 2, view), UserRecordStatus::active);
        rig.dos.bytes(user_file).resize(cut_to);
        EXPECT_FALSE(rewrite_user_level(rig.state, 2, make_counted_field("X", 10))) << cut_to;
        EXPECT_EQ(rig.dos.bytes(user_file).size(), cut_to);
        EXPECT_EQ(rig.dos.calls_of("write"), 0);
        EXPECT_EQ(rig.state.ecode, 0);
    }
}

// Where the host keeps other writers out (DOS), the record's read settles that the file
// holds it: no move to the end comes between the read and the write (an emulator's FAT
// image driver drops a write made after one). Elsewhere the size is asked for first.
TEST(RewriteUserLevel, NoMoveToTheEndBetweenTheReadAndTheWriteWhereTheHostHoldsTheLength) {
    class HeldLengthDos final : public fakes::MemoryDos {
    public:
        bool open_file_length_held() override { return held; }
        bool held = true;
    };
    for (bool held : {true, false}) {
        UserRig<HeldLengthDos> rig({.users = three_users});
        rig.dos.held = held;
        open_user_database(rig.state);
        UserRecordView view;
        ASSERT_EQ(read_user_record(rig.state, 2, view), UserRecordStatus::active);
        const std::size_t read_at = rig.dos.log.size();
        EXPECT_TRUE(rewrite_user_level(rig.state, 2, make_counted_field("X", 10)));
        // The moves to the end from the read up to the write (the hosted check after the
        // write does not count: nothing is written after it).
        int moves_to_end = 0;
        for (std::size_t i = read_at; i < rig.dos.log.size() && rig.dos.log[i].service != "write";
             ++i)
            if (rig.dos.log[i].service == "move" && rig.dos.log[i].mode == 2) ++moves_to_end;
        EXPECT_EQ(moves_to_end, held ? 0 : 1) << held;
        EXPECT_EQ(rig.dos.calls_of("write"), 1);
    }
}

TEST(ShortRecords, ReadsStayInsideTheBufferAndNothingIsRewritten) {
    for (std::size_t r : {std::size_t{16}, std::size_t{100}, std::size_t{130}, std::size_t{134}}) {
        UserRig<> rig({.record_length = r, .users = {UserSpec{.level = "ABC"}, UserSpec{}}});
        const fakes::Bytes before = rig.file(user_file);
        open_user_database(rig.state);
        ASSERT_EQ(rig.state.record_buffer.size(), r);
        UserRecordView view;
        ASSERT_EQ(read_user_record(rig.state, 1, view), UserRecordStatus::active) << r;
        rewrite_user_level(rig.state, 1, make_counted_field("NEW", 10));
        EXPECT_EQ(rig.state.record_buffer.size(), r);
        EXPECT_EQ(rig.file(user_file), before) << r;
        EXPECT_EQ(rig.dos.calls_of("write"), 0);
    }
}

TEST(ShortRecords, ZeroLengthGivesTheEndOfTheData) {
    UserRig<> rig({.record_length = 0, .size = 64});
    open_user_database(rig.state);
    EXPECT_EQ(rig.state.user_record_length, 0);
    EXPECT_TRUE(rig.read_all().empty());
}

TEST(ManyRecords, NumbersBeyond32767AddressTheirRecords) {
    UserRig<> rig({.record_length = 32767, .users = three_users});
    open_user_database(rig.state);
    UserRecordView view;
    EXPECT_EQ(read_user_record(rig.state, 40000, view), UserRecordStatus::end_of_data);
    bool moved_there = false;
    for (const auto& call : rig.dos.log)
        if (call.service == "move" && call.value == int64_t{40000} * 32767) moved_there = true;
    EXPECT_TRUE(moved_there);
    // Past 2 GiB the position still goes to DOS, whose positions are unsigned 32 bits.
    EXPECT_EQ(read_user_record(rig.state, 70000, view), UserRecordStatus::end_of_data);
    auto last_move = std::find_if(rig.dos.log.rbegin(), rig.dos.log.rend(),
                                  [](const fakes::DosCall& c) { return c.service == "move"; });
    ASSERT_NE(last_move, rig.dos.log.rend());
    EXPECT_EQ(static_cast<uint32_t>(last_move->value), 70000u * 32767u);
    // Past what a DOS position can address: the end of the data, without a DOS call.
    const std::size_t calls = rig.dos.log.size();
    EXPECT_EQ(read_user_record(rig.state, 140000, view), UserRecordStatus::end_of_data);
    EXPECT_EQ(rig.dos.log.size(), calls);
}

}  // namespace
}  // namespace relevel
