#pragma once
// PC display hardware for the tests: fixed BIOS answers, video memory in which only the
// chosen addresses hold what is written, a script for the monochrome status port, and a
// record of the port writes and video memory accesses.
//
//   ScriptedHardware::vga_colour()  answers as a VGA in text mode 3 (colour mapping);
//   ScriptedHardware::nothing()     answers as a machine where nothing answers (flag word 0,
//                                   monochrome mapping).
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/pc_hardware.h"

namespace relevel::fakes {

class ScriptedHardware final : public PcHardware {
public:
    using Address = std::pair<uint16_t, uint16_t>;  // segment, offset
    struct VideoWrite {
        Address address;
        uint16_t value;
    };

    static ScriptedHardware vga_colour() {
        ScriptedHardware hw;
        hw.equipment = 0x20;
        hw.dcc_al = 0x1A;
        hw.dcc_bl = 8;
        hw.ega_answers = true;
        hw.ega_bh = 0;
        hw.ega_bl = 3;
        hw.font_dl = 24;
        hw.holding = {{0xB800, 0x0FA0}};
        return hw;
    }
    static ScriptedHardware nothing() {
        ScriptedHardware hw;
        hw.equipment = 0x30;
        return hw;
    }

    uint8_t equipment_byte() override { return equipment; }
    void display_combination(uint8_t& al, uint8_t& bl) override {
        ++dcc_calls;
        if (dcc_al == 0x1A) {
            al = dcc_al;
            bl = dcc_bl;
        }
    }
    void ega_information(uint8_t& bh, uint8_t& bl) override {
        ++ega_calls;
        if (ega_answers) {
            bh = ega_bh;
            bl = ega_bl;
        }
    }
    void font_information(uint8_t& dl) override {
        ++font_calls;
        dl = font_dl;
    }
    void current_video_mode(uint8_t& al, uint8_t& ah) override {
        al = mode;
        ah = columns;
    }
    uint16_t read_video_word(uint16_t segment, uint16_t offset) override {
        Address a{segment, offset};
        reads.push_back(a);
        if (!holds(a)) return absent_word;
        auto it = memory.find(a);
        return it == memory.end() ? initial_word : it->second;
    }
    void write_video_word(uint16_t segment, uint16_t offset, uint16_t value) override {
        Address a{segment, offset};
        writes.push_back({a, value});
        if (holds(a)) memory[a] = value;
    }
    uint8_t port_in(uint16_t port) override {
        if (port != 0x3BA) return 0xFF;
        std::size_t i = port_3ba_reads++;
        if (port_3ba.empty()) return 0;
        return port_3ba[i < port_3ba.size() ? i : port_3ba.size() - 1];
    }
    void port_out(uint16_t port, uint8_t value) override {
        port_writes.emplace_back(port, value);
        if (port == 0x3BF) port_3bf = value;
    }

    // True when anything was read from or written to segment:offset.
    bool touched(uint16_t segment, uint16_t offset) const {
        Address a{segment, offset};
        for (const auto& r : reads)
            if (r == a) return true;
        for (const auto& w : writes)
            if (w.address == a) return true;
        return false;
    }
    // The word that memory holds at segment:offset now (initial_word if never written).
    uint16_t word_at(uint16_t segment, uint16_t offset) const {
        auto it = memory.find({segment, offset});
        return it == memory.end() ? initial_word : it->second;
    }

    // Answers.
    uint8_t equipment = 0x30;           // bits 4-5: 11b monochrome, 10b colour 80x25
    uint8_t dcc_al = 0, dcc_bl = 0;     // display combination: AL 1Ah when supported
    bool ega_answers = false;           // EGA information call answers (else BL stays 10h)
    uint8_t ega_bh = 0, ega_bl = 0;
    uint8_t font_dl = 24;
    uint8_t mode = 3, columns = 80;
    std::set<Address> holding;              // addresses where a written word reads back
    std::set<Address> holding_after_3bf;    // ... only once port 3BFh holds 1
    uint16_t initial_word = 0x0720;         // what holding memory holds before any write
    uint16_t absent_word = 0xFFFF;          // what an address without memory reads
    std::vector<uint8_t> port_3ba = {0};    // successive reads of port 3BAh; the last repeats

    // Record.
    std::map<Address, uint16_t> memory;
    std::vector<Address> reads;
    std::vector<VideoWrite> writes;
    std::vector<std::pair<uint16_t, uint8_t>> port_writes;
    std::size_t port_3ba_reads = 0;
    uint8_t port_3bf = 0;
    int dcc_calls = 0, ega_calls = 0, font_calls = 0;

private:
    bool holds(const Address& a) const {
        return holding.count(a) != 0 || (port_3bf == 1 && holding_after_3bf.count(a) != 0);
    }
};

}  // namespace relevel::fakes
