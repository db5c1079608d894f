#include "wcdata/bbs_config.h"

#include <gtest/gtest.h>

#include <string>

#include "data_rig.h"

namespace relevel {
namespace {

using fakes::DataRig;
using fakes::MakewildSpec;

struct ConfigCase {
    const char* name;
    MakewildSpec spec;
    std::string bbs_name;
    bool path_missing;
    std::string user_file_path;
};

class LoadBbsConfig : public testing::TestWithParam<ConfigCase> {};

TEST_P(LoadBbsConfig, TakesNameAndPath) {
    const ConfigCase& c = GetParam();
    DataRig<> rig;
    rig.add("MAKEWILD.DAT", fakes::makewild_bytes(c.spec));
    const BbsConfig config = load_bbs_config(rig.state);
    EXPECT_EQ(config.bbs_name, c.bbs_name);
    EXPECT_EQ(config.path_missing, c.path_missing ? flag_true : flag_false);
    EXPECT_EQ(config.user_file_path, c.user_file_path);
    EXPECT_EQ(rig.state.open_handle, 0);
    EXPECT_EQ(rig.dos.open_count(), 0);
}

const std::string spaces32(32, ' ');
const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
const std::string dir60 = "C:\\" + std::string(56, 'D') + "\\";

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBbsConfig,
    testing::Values(
        ConfigCase{"Plain", {}, "THE TEST BBS", false, "C:\\WC30\\ALLUSERS.DAT"},
        ConfigCase{"NameLength0", {.bbs_name_length = 0}, "", false, "C:\\WC30\\ALLUSERS.DAT"},
        ConfigCase{"NameLength31", {.bbs_name_length = 31}, "", false, "C:\\WC30\\ALLUSERS.DAT"},
        ConfigCase{"NameLength255", {.bbs_name_length = 255}, "", false,
                   "C:\\WC30\\ALLUSERS.DAT"},
        ConfigCase{"DirLength0", {.user_dir_length = 0}, "THE TEST BBS", true, ""},
        ConfigCase{"DirLength61", {.user_dir_length = 61}, "THE TEST BBS", false, "ALLUSERS.DAT"},
        ConfigCase{"DirLength255", {.user_dir_length = 255}, "THE TEST BBS", false,
                   "ALLUSERS.DAT"},
        ConfigCase{"DirAsStored", {.bbs_name = " my bbs ", .user_dir = " c:\\wc30"},
                   " my bbs ", false, " c:\\wc30ALLUSERS.DAT"},
        ConfigCase{"FullWidths", {.bbs_name = name30, .user_dir = dir60}, name30, false,
                   dir60 + "ALLUSERS.DAT"},
        ConfigCase{"Size200", {.size = 200}, "THE TEST BBS", false, "C:\\WC30\\ALLUSERS.DAT"},
        ConfigCase{"Size163", {.size = 163}, "THE TEST BBS", false, spaces32 + "ALLUSERS.DAT"},
        ConfigCase{"Size64", {.size = 64}, "", false, spaces32 + "ALLUSERS.DAT"},
        ConfigCase{"Empty", {.size = 0}, "", false, spaces32 + "ALLUSERS.DAT"},
        ConfigCase{"Longer", {.size = 5000}, "THE TEST BBS", false, "C:\\WC30\\ALLUSERS.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadBbsConfigSteps, ShowsTheNameOnRow6BeforeClosingAndLeaves15On0) {
    DataRig<> rig;
    rig.add("MAKEWILD.DAT", fakes::makewild_bytes({.bbs_name = "NIGHT OWL"}));
    std::string row6_at_close;
    rig.dos.before_call = [&](std::string_view service) {
        if (service == "close") row6_at_close = rig.console.screen.row_text(6);
    };
    load_bbs_config(rig.state);
    const std::string expected = std::string(35, ' ') + "NIGHT OWL" + std::string(36, ' ');
    EXPECT_EQ(row6_at_close, expected);
    EXPECT_EQ(rig.console.screen.cell(6, 36), (Cell{'N', 14, 1}));  // 15 on 0, colour display
    EXPECT_EQ(rig.console.screen.foreground(), 14);
    EXPECT_EQ(rig.state.screen.message_line, "NIGHT OWL");
    // Only the first 256 bytes are asked for.
    for (const auto& call : rig.dos.log)
        if (call.service == "read") { EXPECT_EQ(call.value, 256); }
}

TEST(LoadBbsConfigSteps, OpenModeFollowsTheDosClass) {
    for (int16_t dos_class : {int16_t{4}, int16_t{0}, int16_t{3}}) {
        DataRig<> rig;
        rig.state.dos_class = dos_class;
        rig.add("MAKEWILD.DAT", fakes::makewild_bytes());
        load_bbs_config(rig.state);
        ASSERT_EQ(rig.dos.log.front().service, "get_vector");
        for (const auto& call : rig.dos.log)
            if (call.service == "open") {
                EXPECT_EQ(call.name, "MAKEWILD.DAT");
                EXPECT_EQ(call.mode, dos_class == 4 ? 0x40 : 2);
            }
    }
}

TEST(LoadBbsConfigSteps, FailedOpenEndsTheRun) {
    DataRig<> rig;
    EXPECT_EQ(rig.ecode_of([&] { load_bbs_config(rig.state); }), 258);
}

}  // namespace
}  // namespace relevel
