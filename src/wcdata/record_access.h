#pragma once
// The record buffer, counted fields, and the file steps the three Wildcat files share.
// Every nonzero ECode these steps receive ends the run through report_ecode_error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

struct RunState;
using RecordBuffer = std::vector<uint8_t>;

struct CountedText {
    std::string text;    // 0..m bytes, empty when the length byte is 0 or above m
    uint8_t length = 0;  // the length byte as found
};

CountedText read_counted_field(const RecordBuffer& buffer, std::size_t p, std::size_t m);
// The same into text, whose room is kept (no allocation once it has held a long text);
// gives the length byte as found.
uint8_t read_counted_field(const RecordBuffer& buffer, std::size_t p, std::size_t m,
                           std::string& text);
uint16_t read_word_field(const RecordBuffer& buffer, std::size_t p);
int32_t read_long_field(const RecordBuffer& buffer, std::size_t p);
// w+1 bytes: the length of t, then t padded with spaces (cut) to w bytes.
std::string make_counted_field(std::string_view t, std::size_t w);
// Byte position n x r of record n of length r.
int64_t record_position(int32_t n, int32_t r);

// Gives the record buffer `length` bytes, all spaces.
void set_record_length(RunState& state, std::size_t length);
// Opens name (the NUL is appended here) with the DOS open mode; it becomes the open handle.
void open_data_file(RunState& state, const std::string& name, uint16_t mode);
// Closes the open handle, if any, and sets it to 0.
void close_data_file(RunState& state);
// Reads the whole record buffer at position (rewinding first at 0); gives the bytes read.
uint16_t read_block(RunState& state, int64_t position);
// Writes the whole record buffer at position (rewinding first at 0).
void write_block(RunState& state, int64_t position);

}  // namespace relevel
