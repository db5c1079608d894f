#pragma once
// Presence of the three Wildcat files, and loading MAKEWILD.DAT and SECLEVEL.DAT.
#include <cstdint>
#include <string>
#include <string_view>

namespace relevel {

struct RunState;

// Returns only when the three files are present and the configuration and level names are
// loaded; every other outcome ends the run.
void file_checks(RunState& state);

// True when at least one directory entry matches the DOS file name.
bool file_present(RunState& state, const std::string& name);

// Message centred on row, 2-second wait, program end.
[[noreturn]] void exit_with_message(RunState& state, int16_t row, std::string_view text);

}  // namespace relevel
