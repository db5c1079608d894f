#pragma once
// ALLUSERS.DAT: the header, the user records and the rewrite of a record's level field.
#include <cstdint>
#include <string>

namespace relevel {

struct RunState;

enum class UserRecordStatus { active = 0, inactive = 1, end_of_data = 2 };

struct UserRecordView {
    std::string user_name;       // 0-25 bytes
    std::string security_level;  // 0-10 bytes
};

// Opens user_file_path read/write, takes the record length from the header into
// state.user_record_length and sizes the record buffer to it. The caller refuses a file
// that user_file_refusal names a reason for before reading records.
void open_user_database(RunState& state);

// The header step of open_user_database on an already open user file: reads the header
// from the first byte, sets state.user_record_length and sizes the record buffer to it.
// A file too large for a DOS position to reach its end sets state.user_file_too_large
// and reads nothing.
void read_user_header(RunState& state);

// Why the pass must leave the open user file alone, or empty when it need not: records
// too short for the level field, or records beyond what DOS positions can address.
std::string user_file_refusal(const RunState& state);

// Reads user record n into the record buffer; fills view unless the result is end_of_data.
UserRecordStatus read_user_record(RunState& state, int32_t n, UserRecordView& view);

// Puts new_level_field over bytes 124-134 of the buffered record n and writes it back.
// False when the file no longer holds the whole record, before the write (nothing is
// written) or after it: another program has cut it short since the record was read.
bool rewrite_user_level(RunState& state, int32_t n, const std::string& new_level_field);

}  // namespace relevel
