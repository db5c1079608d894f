#include "hosted_console/emulated_pc.h"

#include <gtest/gtest.h>

#include "screen/colour.h"

namespace relevel {
namespace {

TEST(EmulatedPc, ColourTerminalProbesAsAVgaInTextMode3) {
    EmulatedPc pc(false);
    DisplayInfo info = probe_display(pc);
    EXPECT_EQ(info.flags, 0x90);
    EXPECT_EQ(info.mode, 3);
    EXPECT_EQ(info.columns, 80);
    EXPECT_EQ(info.rows, 25);
    EXPECT_EQ(info.adapter_kb, 256);
}

TEST(EmulatedPc, MonochromeTerminalProbesAsNothingAnswering) {
    EmulatedPc pc(true);
    EXPECT_EQ(probe_display(pc).flags, 0);
}

TEST(EmulatedPc, TheTestWordHoldsAtB800_0FA0Only) {
    struct Case { bool monochrome; uint16_t segment, offset; bool holds; };
    for (Case c : {Case{false, 0xB800, 0x0FA0, true}, Case{false, 0xB000, 0x0FA0, false},
                   Case{false, 0xB000, 0x7FFE, false}, Case{false, 0xB800, 0x0FA2, false},
                   Case{true, 0xB800, 0x0FA0, false}, Case{true, 0xB000, 0x0FA0, false}}) {
        EmulatedPc pc(c.monochrome);
        uint16_t saved = pc.read_video_word(c.segment, c.offset);
        pc.write_video_word(c.segment, c.offset, 0x55AA);
        EXPECT_EQ(pc.read_video_word(c.segment, c.offset) == 0x55AA, c.holds)
            << std::hex << c.segment << ":" << c.offset << " mono " << c.monochrome;
        pc.write_video_word(c.segment, c.offset, saved);
        EXPECT_EQ(pc.read_video_word(c.segment, c.offset), saved);
    }
}

// The status bit changes at once, so the probe's poll ends at its first read; the probe
// still decides as on a static port, with or without 1 written to port 3BFh.
TEST(EmulatedPc, StatusBitChangesOnEveryReadWithTheSameDecision) {
    for (bool monochrome : {false, true}) {
        EmulatedPc pc(monochrome);
        const uint8_t first = pc.port_in(0x3BA) & 0x80;
        EXPECT_NE(pc.port_in(0x3BA) & 0x80, first) << "mono " << monochrome;
        pc.port_out(0x3BF, 1);
        EXPECT_EQ(pc.read_video_word(0xB000, 0x7FFE), 0xFFFF) << "mono " << monochrome;
        EXPECT_EQ(probe_display(pc).flags, monochrome ? 0 : 0x90) << "mono " << monochrome;
    }
}

TEST(MonochromeRequested, NoColorSetOrDumbTerminal) {
    struct Case { const char* no_color; const char* term; bool mono; };
    for (Case c : {Case{nullptr, "xterm-256color", false}, Case{nullptr, nullptr, false},
                   Case{"", "xterm", false}, Case{"1", nullptr, true},
                   Case{nullptr, "dumb", true}, Case{nullptr, "dumber", false}}) {
        EXPECT_EQ(monochrome_requested(c.no_color, c.term), c.mono)
            << (c.no_color ? c.no_color : "(unset)") << " / " << (c.term ? c.term : "(unset)");
    }
}

}  // namespace
}  // namespace relevel
