#include "census.h"

#include "driver/file_checks.h"
#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/program_end.h"
#include "platform/run_ends.h"
#include "wcdata/bbs_config.h"
#include "wcdata/layouts.h"
#include "wcdata/level_table.h"
#include "wcdata/record_access.h"
#include "wcdata/user_database.h"

namespace relevel::census {

namespace {

void count_level(Census& c, const std::string& level) {
    for (auto& row : c.levels)
        if (row.level == level) {
            ++row.active;
            return;
        }
    c.levels.push_back({level, 1, false});
}

// Opens the user file read-only (the census never writes, and a run of relevel may hold
// the file's write lock) and sizes the record buffer from the header as the pass does.
void open_user_file_read_only(RunState& state) {
    open_data_file(state, state.bbs_config.user_file_path, dos_mode::read_shared);
    read_user_header(state);
}

CensusEnd stop(std::string message) { return {1, std::move(message)}; }

struct Taking {
    RunState& state;
    const CensusHost& host;
    Census& census;
    CensusEnd end;
};

CensusEnd take(RunState& state, const CensusHost& host, Census& c) {
    state.dos_version_number = dos_version(state);
    state.dos_class = dos_class_of(state.dos_version_number);

    if (!file_present(state, "MAKEWILD.DAT"))
        return stop(host.missing("MAKEWILD.DAT", "no MAKEWILD.DAT in the current directory"));
    state.error_context = "MAKEWILD.DAT";
    state.bbs_config = load_bbs_config(state);
    c.bbs_name = state.bbs_config.bbs_name;
    if (bad_path_information(state.bbs_config))
        return stop("MAKEWILD.DAT names no usable user-file directory (bad path information)");

    state.error_context = "SECLEVEL.DAT";
    if (!file_present(state, "SECLEVEL.DAT"))
        return stop(host.missing("SECLEVEL.DAT", "no SECLEVEL.DAT in the current directory"));
    load_level_names(state);
    for (int i = 0; i < state.level_count; ++i)
        c.levels.push_back({state.level_names[static_cast<std::size_t>(i)], 0, true});

    const std::string& path = state.bbs_config.user_file_path;
    const std::string what = "user file " + host.shown(path);
    const bool present = file_present(state, path);
    std::string rivals = host.rivals(what, path);
    if (!rivals.empty()) return stop(std::move(rivals));
    if (!present) return stop(host.missing(what, what + " not found" + host.not_found_where(path)));
    c.user_file = host.user_file(path);

    state.error_context = "ALLUSERS.DAT";
    open_user_file_read_only(state);
    c.record_length = state.user_record_length;
    const std::string refusal = user_file_refusal(state);
    if (!refusal.empty()) {
        close_data_file(state);
        return stop(refusal + " (records of at least " +
                    std::to_string(allusers_layout::shortest_record) + " bytes, below 4 GiB, are read)");
    }
    UserRecordView view;
    for (int32_t n = 1;; ++n) {
        UserRecordStatus s = read_user_record(state, n, view);
        if (s == UserRecordStatus::end_of_data) break;
        ++c.records;
        if (s != UserRecordStatus::active) continue;
        ++c.active;
        if (view.security_level.empty()) ++c.active_without_level;
        else count_level(c, view.security_level);
    }
    close_data_file(state);
    return {};
}

// text, then spaces to width columns (of the CP437 bytes).
std::string padded(const CensusHost& host, std::string_view bytes, std::size_t width) {
    std::string out = host.shown(bytes);
    if (bytes.size() < width) out.append(width - bytes.size(), ' ');
    return out;
}

// n right-aligned in width columns.
std::string right_aligned(int32_t n, std::size_t width) {
    std::string digits = std::to_string(n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace

CensusEnd take_census(RunState& state, const CensusHost& host, Census& census) {
    Taking taking{state, host, census, {}};
    const RunOutcome outcome = run_catching_ends([](void* p) {
        Taking& t = *static_cast<Taking*>(p);
        t.end = take(t.state, t.host, t.census);
    }, &taking);
    switch (outcome.kind) {
        case RunOutcome::Kind::returned:
            return taking.end;
        case RunOutcome::Kind::ended:
            // A reader met a file-layer failure and reported its ECode; program_end has
            // closed the file it left open.
            return {2, host.unreadable(state)};
        case RunOutcome::Kind::run_time_error:
            return {2, "run-time error " + std::to_string(outcome.value) + " reading " +
                           state.error_context};
        case RunOutcome::Kind::signal:
            break;
    }
    return {2, "ended by signal " + std::to_string(outcome.value)};
}

std::string format_census(const Census& c, const CensusHost& host) {
    std::string out = "BBS name:   " + host.shown(c.bbs_name) + "\n";
    out += "User file:  " + c.user_file + "\n";
    out += "Records:    " + std::to_string(c.records) + " of " + std::to_string(c.record_length) +
           " bytes, " + std::to_string(c.active) + " active\n\n";
    out += "Level       Active users\n";
    out += "----------  ------------\n";
    for (const auto& row : c.levels) {
        const std::string name = row.level.empty() ? "(empty)" : row.level;
        out += padded(host, name, 10) + "  " + right_aligned(row.active, 12);
        if (!row.defined) out += "  not in SECLEVEL.DAT: needs a rename";
        out += "\n";
    }
    if (c.active_without_level > 0)
        out += padded(host, "(none)", 10) + "  " + right_aligned(c.active_without_level, 12) +
               "  active users without a level\n";
    return out;
}

}  // namespace relevel::census
