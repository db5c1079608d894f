#include "wcdata/level_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_rig.h"

namespace relevel {
namespace {

using fakes::DataRig;
using fakes::LevelSpec;
using fakes::SeclevelSpec;

// L0, L1, ...: built by appending, since g++ 12 at -O3 takes "literal" + std::string for
// an overlapping copy (a false -Wrestrict).
std::string level_name(int i) { return std::string("L").append(std::to_string(i)); }

SeclevelSpec numbered_levels(int k) {
    SeclevelSpec spec;
    for (int i = 0; i < k; ++i) spec.levels.push_back({level_name(i)});
    return spec;
}

struct CountCase {
    const char* name;
    SeclevelSpec spec;
    int16_t count;
};

class LevelCount : public testing::TestWithParam<CountCase> {};

TEST_P(LevelCount, LoadsWholeRecordsUpTo200AndClosesTheFile) {
    const CountCase& c = GetParam();
    DataRig<> rig;
    rig.add("SECLEVEL.DAT", fakes::seclevel_bytes(c.spec));
    load_level_names(rig.state);
    EXPECT_EQ(rig.state.level_count, c.count);
    for (int i = 0; i <= max_level_index; ++i) {
        std::string expected = i < c.count ? level_name(i) : "";
        EXPECT_EQ(rig.state.level_names[static_cast<std::size_t>(i)], expected) << "slot " << i;
    }
    EXPECT_EQ(rig.dos.open_count(), 0);
    EXPECT_EQ(rig.state.open_handle, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCount,
    testing::Values(CountCase{"Empty", {}, 0}, CountCase{"One", numbered_levels(1), 1},
                    CountCase{"Seven", numbered_levels(7), 7},
                    CountCase{"Exactly200", numbered_levels(200), 200},
                    CountCase{"MoreThan200", numbered_levels(230), 200},
                    CountCase{"Partial587", {numbered_levels(4).levels, 5}, 4},
                    CountCase{"Partial591", {numbered_levels(4).levels, 1}, 4},
                    CountCase{"Partial586", {numbered_levels(4).levels, 6}, 3},
                    CountCase{"OnlyPartial586", {numbered_levels(1).levels, 6}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelNames, OddNameFieldsOccupyTheirSlotsAsStored) {
    DataRig<> rig;
    const std::vector<LevelSpec> levels = {
        {"ZERO", 0},          {"ELEVEN", 11},       {"HIGH", 255},
        {"newuser"},          {"A B "},             {std::string("X\0Y", 3)},
        {"TENLETTERS"},       {"SYSOP"},
    };
    rig.add("SECLEVEL.DAT", fakes::seclevel_bytes({levels}));
    load_level_names(rig.state);
    ASSERT_EQ(rig.state.level_count, 8);
    const std::vector<std::string> expected = {
        "", "", "", "newuser", "A B ", std::string("X\0Y", 3), "TENLETTERS", "SYSOP", ""};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.state.level_names[i], expected[i]) << "slot " << i;
}

TEST(LevelNames, ReadsRecordByRecordWithTheDosClassMode) {
    for (int16_t dos_class : {int16_t{4}, int16_t{2}}) {
        DataRig<> rig;
        rig.state.dos_class = dos_class;
        rig.add("SECLEVEL.DAT", fakes::seclevel_bytes(numbered_levels(3)));
        load_level_names(rig.state);
        int reads = 0;
        for (const auto& call : rig.dos.log) {
            if (call.service == "open") { EXPECT_EQ(call.mode, dos_class == 4 ? 0x40 : 2); }
            if (call.service == "read") {
                ++reads;
                EXPECT_EQ(call.value, 592);
            }
        }
        EXPECT_EQ(reads, 4);  // three records and the read that finds the end
    }
}

TEST(LevelNames, FailedReadEndsTheRun) {
    DataRig<> rig;
    rig.add("SECLEVEL.DAT", fakes::seclevel_bytes(numbered_levels(3)));
    rig.dos.before_call = [&](std::string_view service) {
        if (service == "read" && rig.dos.calls_of("read") == 2) {
            rig.dos.handles.clear();  // the handle goes bad under the third read
        }
    };
    EXPECT_EQ(rig.ecode_of([&] { load_level_names(rig.state); }), 256 + dos_err::invalid_handle);
}

}  // namespace
}  // namespace relevel
