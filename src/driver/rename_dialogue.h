#pragma once
// The old and the new level name, with their checks and refusals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relevel {

struct RunState;

// Asks both names, then builds new_level_field. Returns only with both accepted.
void rename_dialogue(RunState& state);
void ask_old_level(RunState& state);
void ask_new_level(RunState& state);

// Upper-cases a-z, then trims spaces (byte 32) at both ends.
std::string normalise_level_name(std::string_view typed);
// One typed line, normalised.
std::string read_level_name(RunState& state);
// Index of the first of slots 0..level_count equal to name.
std::optional<int16_t> find_level(const RunState& state, std::string_view name);
// Message on row, tones 660 and 440, 2-second wait.
void refuse_entry(RunState& state, int16_t row, std::string_view text);

}  // namespace relevel
