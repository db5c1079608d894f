#pragma once
// Byte layouts of the three Wildcat 3.x files, as far as the program and its tools use them.
// Offsets are 0-based from the start of the record; widths are text widths of counted fields.
#include <cstddef>

namespace relevel {

namespace makewild_layout {
constexpr std::size_t block_length = 256;
constexpr std::size_t bbs_name_offset = 64;
constexpr std::size_t bbs_name_width = 30;
constexpr std::size_t user_dir_offset = 163;
constexpr std::size_t user_dir_width = 60;
}  // namespace makewild_layout

namespace seclevel_layout {
constexpr std::size_t record_length = 592;
constexpr std::size_t shortest_record = record_length - 5;  // shorter reads end the table
constexpr std::size_t name_offset = 0;
constexpr std::size_t name_width = 10;
}  // namespace seclevel_layout

namespace allusers_layout {
constexpr std::size_t header_length = 16;
constexpr std::size_t header_count_offset = 8;  // a 16-bit word the program does not use
constexpr std::size_t record_length_offset = 12;
constexpr std::size_t status_offset = 0;
constexpr std::size_t user_name_offset = 4;
constexpr std::size_t user_name_width = 25;
constexpr std::size_t level_offset = 124;
constexpr std::size_t level_width = 10;
constexpr std::size_t level_field_length = level_width + 1;
// The shortest record that holds every field the program reads or rewrites.
constexpr std::size_t shortest_record = level_offset + level_field_length;  // 135
}  // namespace allusers_layout

}  // namespace relevel
