#include "wcdata/user_database.h"

#include <algorithm>

#include "driver/run_state.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel {

void open_user_database(RunState& state) {
    open_data_file(state, state.bbs_config.user_file_path, 2);
    read_user_header(state);
}

void read_user_header(RunState& state) {
    using namespace allusers_layout;
    set_record_length(state, header_length);
    read_block(state, 0);  // a short header leaves its missing bytes as spaces
    uint16_t length = read_word_field(state.record_buffer, record_length_offset);
    if (length > 32767) length = 256;
    state.user_record_length = length;
    set_record_length(state, length);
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
    const CountedText name = read_counted_field(record, user_name_offset, user_name_width);
    view.user_name = name.text;
    view.security_level.clear();
    if (name.length != 0)
        view.security_level = read_counted_field(record, level_offset, level_width).text;
    return status;
}

void rewrite_user_level(RunState& state, int32_t n, const std::string& new_level_field) {
    using namespace allusers_layout;
    RecordBuffer& record = state.record_buffer;
    // A record too short for the whole level field is never rewritten in part.
    if (record.size() < shortest_record) return;
    const std::size_t count = std::min(new_level_field.size(), level_field_length);
    std::copy_n(new_level_field.begin(), count, record.begin() + level_offset);
    write_block(state, record_position(n, state.user_record_length));
}

}  // namespace relevel
