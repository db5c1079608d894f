#pragma once
// The pass over the user database.

namespace relevel {

struct RunState;

// Rewrites the level of every active user record with the old level, showing each active
// record; ends with the summary and program_end. A terminating signal taken in the pass
// first leaves, where the summary goes, the records modified before it and what to do
// next, then ends the run as the signal does. Never returns.
[[noreturn]] void convert_user_database(RunState& state);

}  // namespace relevel
