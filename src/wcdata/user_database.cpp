#include "wcdata/user_database.h"

#include <algorithm>

#include "doslayer/file_layer.h"
#include "driver/run_state.h"
#include "errors/number_text.h"
#include "errors/program_end.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel {

void open_user_database(RunState& state) {
    open_data_file(state, state.bbs_config.user_file_path, dos_mode::read_write_compatible);
    read_user_header(state);
}

void read_user_header(RunState& state) {
    using namespace allusers_layout;
    set_record_length(state, header_length);
    // The move to the end fails for a file whose size no 32-bit DOS position holds.
    uint32_t size = 0;
    file_size_rewind(state.files, state.open_handle, size, state.ecode);
    state.user_file_too_large = state.ecode == dos_error_ecode(dos_err::negative_seek);
    if (state.user_file_too_large) {
        state.ecode = 0;
        state.user_record_length = 0;
        set_record_length(state, 0);
        return;
    }
    if (state.ecode > 0) report_ecode_error(state);
    read_block(state, 0);  // a short header leaves its missing bytes as spaces
    uint16_t length = read_word_field(state.record_buffer, record_length_offset);
    if (length > 32767) length = 256;
    state.user_record_length = length;
    set_record_length(state, length);
}

std::string user_file_refusal(const RunState& state) {
    if (state.user_file_too_large) return "ALLUSERS.DAT is too large for DOS (4 GiB or more)";
    if (state.user_record_length < static_cast<int32_t>(allusers_layout::shortest_record))
        return "ALLUSERS.DAT record length" + basic_number_text(state.user_record_length) +
               " is too short";
    return {};
}

UserRecordStatus read_user_record(RunState& state, int32_t n, UserRecordView& view) {
    using namespace allusers_layout;
    // A record of no bytes holds nothing; reading it would never reach the end.
    if (state.record_buffer.empty()) return UserRecordStatus::end_of_data;
    const uint16_t got = read_block(state, record_position(n, state.user_record_length));
    if (got < state.record_buffer.size()) return UserRecordStatus::end_of_data;

    const RecordBuffer& record = state.record_buffer;
    const auto status = read_long_field(record, status_offset) == 0 ? UserRecordStatus::active
                                                                     : UserRecordStatus::inactive;
    // Into the view's own strings, which keep their room from record to record.
    const uint8_t name_length = read_counted_field(record, user_name_offset, user_name_width,
                                                   view.user_name);
    view.security_level.clear();
    if (name_length != 0)
        read_counted_field(record, level_offset, level_width, view.security_level);
    return status;
}

namespace {

// Whether the file still holds all of the record at position: a program that takes no
// lock may have cut it short meanwhile.
bool file_holds(RunState& state, int64_t position) {
    uint32_t size = 0;
    file_size(state.files, state.open_handle, size, state.ecode);
    if (state.ecode > 0) report_ecode_error(state);
    return position + static_cast<int64_t>(state.record_buffer.size()) <= int64_t{size};
}

}  // namespace

bool rewrite_user_level(RunState& state, int32_t n, const std::string& new_level_field) {
    using namespace allusers_layout;
    RecordBuffer& record = state.record_buffer;
    // A record too short for the whole level field is never rewritten in part.
    if (record.size() < shortest_record) return true;
    const int64_t position = record_position(n, state.user_record_length);
    // A program that takes no lock may have cut the file short since the record was read:
    // written back, the record would make the file long again, past its new end. Where
    // the host keeps other writers out, the read that just came back whole settles it,
    // and no move to the end comes between the record's read and its write.
    const bool length_held = state.files.dos.open_file_length_held();
    if (!length_held && !file_holds(state, position)) return false;
    const std::size_t count = std::min(new_level_field.size(), level_field_length);
    std::copy_n(new_level_field.begin(), count, record.begin() + level_offset);
    write_block(state, position);
    // Cut short while the write went on: the host has taken back what it made the file
    // grow by, and the record is not counted.
    return length_held || file_holds(state, position);
}

}  // namespace relevel
