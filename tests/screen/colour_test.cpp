#include "screen/colour.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace relevel {
namespace {

using fakes::ScriptedHardware;

struct MapCase {
    int fg, bg;
    ColourPair mono, colour;
};

class ColourMappings : public testing::TestWithParam<MapCase> {};

TEST_P(ColourMappings, MapAsTabledAndAreStableOnTheirOwnResult) {
    const MapCase c = GetParam();
    EXPECT_EQ(monochrome_mapping(c.fg, c.bg), c.mono);
    EXPECT_EQ(colour_mapping(c.fg, c.bg), c.colour);
    EXPECT_EQ(monochrome_mapping(c.mono.foreground, c.mono.background), c.mono);
    EXPECT_EQ(colour_mapping(c.colour.foreground, c.colour.background), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ColourMappings,
    testing::Values(MapCase{7, 0, {7, 0}, {11, 1}}, MapCase{15, 0, {15, 0}, {14, 1}},
                    MapCase{15, 1, {15, 0}, {14, 1}}, MapCase{14, 1, {15, 0}, {14, 1}},
                    MapCase{11, 1, {15, 0}, {11, 1}}, MapCase{3, 5, {7, 0}, {3, 5}},
                    MapCase{9, 7, {0, 7}, {9, 7}}, MapCase{20, 0, {31, 0}, {20, 1}},
                    MapCase{-1, -1, {7, 0}, {-1, -1}}, MapCase{31, 0, {31, 0}, {30, 1}},
                    MapCase{0, 7, {0, 7}, {0, 7}}, MapCase{12, 4, {15, 0}, {12, 4}},
                    MapCase{8, 6, {15, 0}, {8, 6}}, MapCase{16, 0, {31, 0}, {16, 1}}));

// Hardware answers of the probe cases, with what the probe reports.
struct ProbeCase {
    const char* name;
    ScriptedHardware hw;
    uint16_t flags;
    uint16_t rows;
    uint16_t adapter_kb;
};

ScriptedHardware plain_mono() {
    ScriptedHardware hw;
    hw.equipment = 0x30;
    hw.holding = {{0xB000, 0x0FA0}};
    hw.mode = 7;
    return hw;
}

ScriptedHardware hercules(bool needs_3bf) {
    ScriptedHardware hw = plain_mono();
    hw.port_3ba = {0x00, 0x00, 0x00, 0x80};
    if (needs_3bf) hw.holding_after_3bf = {{0xB000, 0x7FFE}};
    else hw.holding.insert({0xB000, 0x7FFE});
    return hw;
}

ScriptedHardware cga() {
    ScriptedHardware hw;
    hw.equipment = 0x20;
    hw.holding = {{0xB800, 0x0FA0}};
    hw.mode = 3;
    return hw;
}

ScriptedHardware vga_mono() {
    ScriptedHardware hw;
    hw.equipment = 0x30;
    hw.dcc_al = 0x1A;
    hw.dcc_bl = 7;
    hw.ega_answers = true;
    hw.ega_bh = 1;
    hw.ega_bl = 1;
    hw.font_dl = 24;
    hw.mode = 7;
    hw.holding = {{0xB000, 0x0FA0}, {0xB000, 0x7FFE}};
    hw.port_3ba = {0x00, 0x80};
    return hw;
}

ScriptedHardware ega_colour() {
    ScriptedHardware hw;
    hw.equipment = 0x30;
    hw.ega_answers = true;
    hw.ega_bh = 0;
    hw.ega_bl = 0;
    hw.font_dl = 42;
    return hw;
}

ScriptedHardware ega_mono() {
    ScriptedHardware hw;
    hw.equipment = 0x30;
    hw.ega_answers = true;
    hw.ega_bh = 1;
    hw.ega_bl = 2;
    hw.font_dl = 24;
    hw.mode = 7;
    hw.holding = {{0xB800, 0x0FA0}};
    return hw;
}

ScriptedHardware graphics_mode() {
    ScriptedHardware hw = cga();
    hw.mode = 4;
    return hw;
}

ScriptedHardware mode_seven_no_ega() {
    ScriptedHardware hw = ScriptedHardware::nothing();
    hw.mode = 7;
    return hw;
}

ScriptedHardware dcc_unsupported_code8() {
    // BL says VGA, but AL is not 1Ah: the answer does not count.
    ScriptedHardware hw = ScriptedHardware::nothing();
    hw.dcc_al = 0x12;
    hw.dcc_bl = 8;
    return hw;
}

class Probe : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, ReportsFlagsRowsAndMemory) {
    ProbeCase c = GetParam();
    const DisplayInfo info = probe_display(c.hw);
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.rows, c.rows);
    EXPECT_EQ(info.adapter_kb, c.adapter_kb);
    EXPECT_EQ(info.mode, c.hw.mode);
    EXPECT_EQ(info.columns, c.hw.columns);
    // Every word tested is put back as it was found.
    for (const auto& [address, value] : c.hw.memory)
        EXPECT_EQ(value, c.hw.initial_word) << address.first << ":" << address.second;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Probe,
    testing::Values(ProbeCase{"PlainMono", plain_mono(), 0x02, 25, 0},
                    ProbeCase{"Hercules", hercules(false), 0x42, 25, 0},
                    ProbeCase{"HerculesAfter3BF", hercules(true), 0x42, 25, 0},
                    ProbeCase{"Cga", cga(), 0x81, 25, 0},
                    ProbeCase{"Vga", ScriptedHardware::vga_colour(), 0x90, 25, 256},
                    ProbeCase{"VgaMono", vga_mono(), 0x20, 25, 128},
                    ProbeCase{"EgaColour", ega_colour(), 0x04, 43, 64},
                    ProbeCase{"EgaMono", ega_mono(), 0x09, 25, 192},
                    ProbeCase{"GraphicsMode", graphics_mode(), 0x81, 0, 0},
                    ProbeCase{"ModeSevenNoEga", mode_seven_no_ega(), 0x00, 25, 0},
                    ProbeCase{"DccNotSupported", dcc_unsupported_code8(), 0x00, 25, 0},
                    ProbeCase{"Nothing", ScriptedHardware::nothing(), 0x00, 25, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeSteps, VgaSkipsColourMemoryTestAndTestsMonoMemory) {
    ScriptedHardware hw = ScriptedHardware::vga_colour();
    hw.equipment = 0x00;
    hw.holding.clear();
    EXPECT_EQ(probe_display(hw).flags, 0x90);
    EXPECT_TRUE(hw.touched(0xB000, 0x0FA0));
    EXPECT_FALSE(hw.touched(0xB800, 0x0FA0));
    EXPECT_EQ(hw.font_calls, 1);
}

TEST(ProbeSteps, VgaMonoMakesNoMonoMemoryTestAndNoHerculesCheck) {
    ScriptedHardware hw = vga_mono();
    probe_display(hw);
    EXPECT_FALSE(hw.touched(0xB000, 0x0FA0));
    EXPECT_FALSE(hw.touched(0xB000, 0x7FFE));
    EXPECT_EQ(hw.port_3ba_reads, 0u);
    EXPECT_TRUE(hw.touched(0xB800, 0x0FA0));
}

TEST(ProbeSteps, NoEgaAnswerMakesNoFontCall) {
    ScriptedHardware hw = cga();
    probe_display(hw);
    EXPECT_EQ(hw.font_calls, 0);
}

TEST(ProbeSteps, TestedWordIsWrittenBackWhetherOrNotItHolds) {
    ScriptedHardware hw = plain_mono();
    hw.initial_word = 0x0741;
    probe_display(hw);
    EXPECT_EQ(hw.word_at(0xB000, 0x0FA0), 0x0741);
    // B800:0FA0 has no memory: it reads 0xFFFF, and that is what goes back.
    ASSERT_FALSE(hw.writes.empty());
    for (auto address : {ScriptedHardware::Address{0xB000, 0x0FA0},
                         ScriptedHardware::Address{0xB800, 0x0FA0}}) {
        std::vector<uint16_t> values;
        for (const auto& w : hw.writes)
            if (w.address == address) values.push_back(w.value);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], 0x55AA);
        EXPECT_EQ(values[1], address.first == 0xB000 ? 0x0741 : 0xFFFF);
    }
}

TEST(ProbeSteps, Port3BFIsWrittenOnlyWhenTheHerculesWordNeedsIt) {
    ScriptedHardware direct = hercules(false);
    probe_display(direct);
    EXPECT_TRUE(direct.port_writes.empty());

    ScriptedHardware needs = hercules(true);
    probe_display(needs);
    ASSERT_EQ(needs.port_writes.size(), 1u);
    EXPECT_EQ(needs.port_writes[0], (std::pair<uint16_t, uint8_t>{0x3BF, 1}));
    EXPECT_EQ(needs.port_3bf, 1);

    // The status bit changes but no word holds even after 3BFh: no Hercules bit.
    ScriptedHardware none = plain_mono();
    none.port_3ba = {0x80, 0x00};
    EXPECT_EQ(probe_display(none).flags, 0x02);
    EXPECT_EQ(none.port_writes.size(), 1u);
}

struct PollCase {
    std::size_t change_at;  // index of the first read whose bit 7 differs; 0: never
    bool found;
    std::size_t reads;
};

class StatusPolling : public testing::TestWithParam<PollCase> {};

TEST_P(StatusPolling, IsBoundedAt16384ReadsAfterTheReference) {
    const PollCase c = GetParam();
    ScriptedHardware hw = hercules(false);
    hw.port_3ba.assign(c.change_at == 0 ? 1 : c.change_at, 0x7F);  // low bits do not count
    if (c.change_at != 0) hw.port_3ba.push_back(0x80);
    EXPECT_EQ(probe_display(hw).flags, c.found ? 0x42 : 0x02);
    EXPECT_EQ(hw.port_3ba_reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Bound, StatusPolling,
                         testing::Values(PollCase{0, false, 16385}, PollCase{1, true, 2},
                                         PollCase{16384, true, 16385},
                                         PollCase{16385, false, 16385}));

TEST(SetColour, ProbesOnEveryCallAndMapsOnTheFlagWord) {
    fakes::ScreenRig rig(plain_mono());  // flag word 02h: colour mapping
    set_colour(rig.screen, 7, 0);
    EXPECT_EQ(rig.console.screen.foreground(), 11);
    EXPECT_EQ(rig.console.screen.background(), 1);

    rig.hardware.holding.clear();  // now flag word 0
    set_colour(rig.screen, 7, 0);
    EXPECT_EQ(rig.console.screen.foreground(), 7);
    EXPECT_EQ(rig.console.screen.background(), 0);
    set_colour(rig.screen, 9, 7);
    EXPECT_EQ(rig.console.screen.foreground(), 0);
    EXPECT_EQ(rig.console.screen.background(), 7);
    EXPECT_EQ(rig.hardware.dcc_calls, 3);
}

}  // namespace
}  // namespace relevel
