#pragma once
// The pass over the user database.

namespace relevel {

struct RunState;

// Rewrites the level of every active user record with the old level, showing each active
// record; ends with the summary and program_end. Never returns.
[[noreturn]] void convert_user_database(RunState& state);

}  // namespace relevel
