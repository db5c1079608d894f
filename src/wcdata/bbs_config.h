#pragma once
// MAKEWILD.DAT: the BBS name and the directory of the user file.
#include <string>

#include "wcdata/flag.h"

namespace relevel {

struct RunState;

struct BbsConfig {
    std::string bbs_name;         // 0-30 bytes
    Flag path_missing = flag_false;
    std::string user_file_path;   // directory text + "ALLUSERS.DAT", or empty
};

// Reads MAKEWILD.DAT from the current directory; shows the BBS name on row 6 in 15 on 0.
BbsConfig load_bbs_config(RunState& state);

// Whether MAKEWILD.DAT gives no usable user-file directory: none at all, a directory
// text holding a NUL byte, which would end the name DOS is given early, or a wildcard
// (* or ?), with which the presence check would find some other file.
bool bad_path_information(const BbsConfig& config);

}  // namespace relevel
