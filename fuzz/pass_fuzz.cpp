// A whole run over MAKEWILD.DAT, SECLEVEL.DAT and ALLUSERS.DAT of any content. The
// operator's answers come from the files: the old level is the first level carried by an
// active user that SECLEVEL.DAT does not define, the new one the first name in SECLEVEL.DAT,
// so that most inputs reach the pass. The user file is checked against what the pass may do to it: only the level
// fields of the matching active records change, each to the whole new field.
#include <algorithm>
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "driver/rename_dialogue.h"
#include "errors/error_trap.h"
#include "fuzz_run.h"
#include "pass_input.h"
#include "wcdata/layouts.h"

using namespace relevel;

namespace {

// Byte i of a file as the program's space-filled buffer sees it.
uint8_t byte_at(const std::string& f, std::size_t i) {
    return i < f.size() ? static_cast<uint8_t>(f[i]) : uint8_t{' '};
}

std::string counted_text(const std::string& f, std::size_t at, std::size_t width) {
    std::size_t n = byte_at(f, at);
    if (n == 0 || n > width) return {};
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>(byte_at(f, at + 1 + i));
    return t;
}

std::size_t record_length_of(const std::string& f) {
    std::size_t r = byte_at(f, 12) | (byte_at(f, 13) << 8);
    return r > 32767 ? 256 : r;
}

bool active(const std::string& rec) {
    return rec[0] == 0 && rec[1] == 0 && rec[2] == 0 && rec[3] == 0;
}

// The level of a whole record as read_user_record gives it.
std::string level_of(const std::string& rec) {
    using namespace allusers_layout;
    if (byte_at(rec, user_name_offset) == 0) return {};
    return counted_text(rec, level_offset, level_width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace allusers_layout;
    const fuzz::PassInput in = fuzz::split_pass_input(data, size);
    fuzz::FuzzRun run;
    const std::size_t r = record_length_of(in.allusers);

    // The user file goes where MAKEWILD.DAT says it is.
    std::string dir = counted_text(in.makewild, makewild_layout::user_dir_offset,
                                   makewild_layout::user_dir_width);
    if (byte_at(in.makewild, makewild_layout::user_dir_offset) > makewild_layout::user_dir_width)
        dir.clear();
    const std::string user_file = dir + "ALLUSERS.DAT";
    // A NUL in the directory text can make the name stop at another file's name.
    const std::string user_key = fakes::MemoryDos::key(user_file);
    if (user_key == "MAKEWILD.DAT" || user_key == "SECLEVEL.DAT") return 0;
    run.dos.add_file("MAKEWILD.DAT", in.makewild);
    run.dos.add_file("SECLEVEL.DAT", in.seclevel);
    run.dos.add_file(user_file, in.allusers);
    const std::size_t files_before = run.dos.files.size();

    std::vector<std::string> defined;
    for (std::size_t at = 0; at < in.seclevel.size() && defined.size() < 200; at += 592)
        defined.push_back(counted_text(in.seclevel, at, 10));
    std::string old_typed;
    if (r >= shortest_record) {
        for (std::size_t at = r; at + r <= in.allusers.size() && old_typed.empty(); at += r) {
            std::string rec = in.allusers.substr(at, r);
            std::string level = level_of(rec);
            if (active(rec) && std::find(defined.begin(), defined.end(), level) == defined.end())
                old_typed = level;
        }
    }
    run.console.lines.push_back(old_typed);
    run.console.lines.push_back(defined.empty() ? std::string() : defined.front());

    const int status = run_with_error_trap(run.state, main_sequence);
    const RunState& s = run.state;

    fuzz::require(run.dos.open_count() == 0, "a file left open");
    fuzz::require(run.dos.files.size() == files_before, "a file created or removed");
    fuzz::require(run.dos.bytes("MAKEWILD.DAT") == in.makewild, "MAKEWILD.DAT changed");
    fuzz::require(run.dos.bytes("SECLEVEL.DAT") == in.seclevel, "SECLEVEL.DAT changed");
    const std::string after = run.dos.bytes(user_file);
    fuzz::require(after.size() == in.allusers.size(), "ALLUSERS.DAT changed its length");
    if (r < shortest_record) {
        fuzz::require(after == in.allusers, "a file of short records was written");
        return 0;
    }
    fuzz::require(after.compare(0, r, in.allusers, 0, r) == 0, "the header place changed");

    const std::string old_level = normalise_level_name(old_typed);
    std::size_t changed = 0;
    std::size_t matching = 0;
    std::size_t at = r;
    for (; at + r <= after.size(); at += r) {
        const std::string before = in.allusers.substr(at, r);
        const std::string now = after.substr(at, r);
        const bool matches = active(before) && !old_level.empty() && level_of(before) == old_level;
        matching += matches;
        if (now == before) continue;
        ++changed;
        fuzz::require(matches, "a record changed that does not carry the old level");
        fuzz::require(now.compare(0, level_offset, before, 0, level_offset) == 0 &&
                          now.compare(shortest_record, std::string::npos, before, shortest_record) == 0,
                      "bytes outside the level field changed");
        fuzz::require(now.compare(level_offset, level_field_length, s.new_level_field) == 0,
                      "the level field is not the whole new field");
    }
    at = std::min(at, after.size());
    fuzz::require(after.substr(at) == in.allusers.substr(at), "the partial record at the end changed");
    if (status == exit_status::converted) {
        fuzz::require(changed == matching, "a matching record was left");
        fuzz::require(static_cast<std::size_t>(s.modified_count) == changed,
                      "the summary's count is not the records changed");
    } else {
        fuzz::require(changed == 0, "records changed by a run that did not reach the pass");
    }
    return 0;
}
