#pragma once
// SECLEVEL.DAT: the level-name list.
#include <array>
#include <cstdint>
#include <string>

namespace relevel {

struct RunState;

constexpr int16_t max_level_index = 200;
using LevelNames = std::array<std::string, max_level_index + 1>;

// Fills level_names from slot 0 with the names of up to 200 records and sets level_count.
void load_level_names(RunState& state);

}  // namespace relevel
