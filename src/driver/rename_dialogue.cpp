// The old and the new level name, with their checks and refusals.
#include "driver/rename_dialogue.h"

#include <algorithm>
#include <vector>

#include "driver/file_checks.h"
#include "driver/run_state.h"
#include "screen/colour.h"
#include "screen/frame.h"
#include "screen/wait.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel {

namespace {

constexpr std::size_t longest_level_name = allusers_layout::level_width;  // 10

bool has_space(std::string_view name) { return name.find(' ') != std::string_view::npos; }

void level_tones(RunState& state) {
    play_tone(state.screen, 660);
    play_tone(state.screen, 440);
}

void prompt(RunState& state, int row, std::string_view text) {
    state.platform.console.move_to(row, 20);
    set_colour(state.screen, 15, 0);
    state.platform.console.print(text);
}

// A typed line as the refusal of the characters it could not take shows it: a '?' where
// each was.
std::string with_untaken_shown(std::string_view typed, const std::vector<std::size_t>& places) {
    std::string shown;
    std::size_t from = 0;
    for (std::size_t place : places) {
        const std::size_t at = std::max(from, std::min(place, typed.size()));
        shown.append(typed.substr(from, at - from));
        shown += '?';
        from = at;
    }
    shown.append(typed.substr(from));
    return shown;
}

}  // namespace

std::string normalise_level_name(std::string_view typed) {
    std::string name(typed);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

std::string read_level_name(RunState& state) {
    return normalise_level_name(state.platform.console.read_line());
}

std::optional<int16_t> find_level(const RunState& state, std::string_view name) {
    // level_count + 1 slots: the one after the last name is always empty.
    int16_t last = state.level_count < max_level_index ? state.level_count : max_level_index;
    for (int16_t i = 0; i <= last; ++i)
        if (state.level_names[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

void refuse_entry(RunState& state, int16_t row, std::string_view text) {
    state.platform.console.move_to_row(row);
    show_message(state.screen, text);
    level_tones(state);
    wait_seconds(state.screen, 2);
}

void ask_old_level(RunState& state) {
    for (;;) {
        clear_rows(state.screen, 9, 22);
        prompt(state, 10, "Old security level to change: ");
        const std::string typed = state.platform.console.read_line();
        state.old_level = normalise_level_name(typed);
        const std::string& name = state.old_level;
        const LineFault fault = state.platform.console.line_fault();

        if (fault == LineFault::none && name.empty())
            exit_with_message(state, 12, "No level specified -- nothing done.");
        // A line the console cut is the too-long answer it was, whatever was taken of it.
        if (fault == LineFault::too_long || name.size() > longest_level_name) {
            refuse_entry(state, 12, name + " << TOO LONG - Maximum is 10 characters.");
            continue;
        }
        if (fault == LineFault::unreadable) {
            const std::string shown = normalise_level_name(
                with_untaken_shown(typed, state.platform.console.untaken_places()));
            refuse_entry(state, 12, shown + " << A CHARACTER COULD NOT BE TAKEN -- try again.");
            continue;
        }
        if (find_level(state, name)) {
            level_tones(state);
            exit_with_message(state, 12, name + " - still a valid level -- run MAKEWILD first");
        }
        if (has_space(name)) {
            refuse_entry(state, 12, name + " << CANNOT CONTAIN SPACES -- try again.");
            continue;
        }
        return;
    }
}

void ask_new_level(RunState& state) {
    for (;;) {
        clear_rows(state.screen, 12, 22);
        prompt(state, 12, " New name for security level: ");
        state.new_level = read_level_name(state);
        const std::string& name = state.new_level;
        // An answer the console could not take whole is in no level list: what was taken
        // of it is never looked for.
        if (state.platform.console.line_fault() != LineFault::none || !find_level(state, name)) {
            level_tones(state);
            wait_seconds(state.screen, 2);
            exit_with_message(state, 14, "New level is not valid - RUN MAKEWILD FIRST.");
        }
        if (name.empty()) exit_with_message(state, 14, "No level specified -- nothing done.");
        if (has_space(name)) {
            refuse_entry(state, 14, name + " << CANNOT CONTAIN SPACES -- try again.");
            continue;
        }
        return;
    }
}

void rename_dialogue(RunState& state) {
    ask_old_level(state);
    ask_new_level(state);
    state.new_level_field = make_counted_field(state.new_level, allusers_layout::level_width);
}

}  // namespace relevel
