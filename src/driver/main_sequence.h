#pragma once
// Start-up, the title screen and the phases of a run in their fixed order.
#include <cstdint>

namespace relevel {

struct RunState;

// The DOS version as major x 100 + minor.
int16_t dos_version(RunState& state);

// The DOS class of a version number: 4 from DOS 3.00 on (sharing modes exist), else 2.
constexpr int16_t dos_class_of(int16_t version_number) { return version_number > 299 ? 4 : 2; }

// Start-up, title screen, file checks, dialogue, conversion. Never returns: every run ends
// in program_end.
[[noreturn]] void main_sequence(RunState& state);

}  // namespace relevel
