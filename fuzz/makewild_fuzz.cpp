// MAKEWILD.DAT of any content through load_bbs_config.
#include "fuzz_run.h"
#include "wcdata/bbs_config.h"

using namespace relevel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzRun run;
    const std::string file = fuzz::as_text(data, size);
    run.dos.add_file("MAKEWILD.DAT", file);
    BbsConfig config;
    bool loaded = fuzz::returns(run, [&](RunState& s) { config = load_bbs_config(s); });

    fuzz::require(run.dos.bytes("MAKEWILD.DAT") == file, "MAKEWILD.DAT changed");
    fuzz::require(run.dos.open_count() == 0, "MAKEWILD.DAT left open");
    if (loaded) {
        fuzz::require(config.bbs_name.size() <= 30, "BBS name longer than 30");
        const std::string tail = "ALLUSERS.DAT";
        if (config.path_missing) {
            fuzz::require(config.user_file_path.empty(), "user file path despite a missing path");
        } else {
            fuzz::require(config.user_file_path.size() >= tail.size() &&
                              config.user_file_path.size() <= 60 + tail.size() &&
                              config.user_file_path.compare(config.user_file_path.size() - tail.size(),
                                                            tail.size(), tail) == 0,
                          "user file path not a directory text + ALLUSERS.DAT");
        }
    }
    return 0;
}
