#pragma once
// The input of the whole-run fuzz target: two little-endian 16-bit lengths, then that many
// bytes of MAKEWILD.DAT and of SECLEVEL.DAT, and the rest is ALLUSERS.DAT. Lengths beyond
// the input are cut to what is left.
#include <cstddef>
#include <cstdint>
#include <string>

namespace relevel::fuzz {

struct PassInput {
    std::string makewild;
    std::string seclevel;
    std::string allusers;
};

inline PassInput split_pass_input(const uint8_t* data, std::size_t size) {
    PassInput in;
    if (size < 4) return in;
    std::size_t first = data[0] | (data[1] << 8);
    std::size_t second = data[2] | (data[3] << 8);
    const char* p = reinterpret_cast<const char*>(data) + 4;
    std::size_t left = size - 4;
    first = first < left ? first : left;
    in.makewild.assign(p, first);
    p += first;
    left -= first;
    second = second < left ? second : left;
    in.seclevel.assign(p, second);
    p += second;
    left -= second;
    in.allusers.assign(p, left);
    return in;
}

inline std::string join_pass_input(const PassInput& in) {
    std::string out;
    for (std::size_t n : {in.makewild.size(), in.seclevel.size()}) {
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>((n >> 8) & 0xFF);
    }
    return out + in.makewild + in.seclevel + in.allusers;
}

}  // namespace relevel::fuzz
