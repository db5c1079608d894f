// SECLEVEL.DAT of any content through load_level_names.
#include "fuzz_run.h"
#include "wcdata/layouts.h"
#include "wcdata/level_table.h"

using namespace relevel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzRun run;
    const std::string file = fuzz::as_text(data, size);
    run.dos.add_file("SECLEVEL.DAT", file);
    bool loaded = fuzz::returns(run, load_level_names);

    fuzz::require(run.dos.bytes("SECLEVEL.DAT") == file, "SECLEVEL.DAT changed");
    fuzz::require(run.dos.open_count() == 0, "SECLEVEL.DAT left open");
    if (!loaded) return 0;

    // Records of 587 bytes or more count, up to 200 of them.
    const std::size_t r = seclevel_layout::record_length;
    std::size_t whole = size / r + (size % r >= seclevel_layout::shortest_record ? 1 : 0);
    std::size_t expected = whole < max_level_index ? whole : max_level_index;
    const RunState& s = run.state;
    fuzz::require(s.level_count == static_cast<int16_t>(expected), "wrong level count");
    for (int i = 0; i <= max_level_index; ++i) {
        const std::string& name = s.level_names[static_cast<std::size_t>(i)];
        fuzz::require(name.size() <= 10, "level name longer than 10");
        if (i >= s.level_count) fuzz::require(name.empty(), "slot past the count not empty");
    }
    return 0;
}
