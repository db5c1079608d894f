#pragma once
// DOS services beside the file layer, without ECode and without the capture.
#include <cstdint>
#include <string>

#include "doslayer/file_layer.h"

namespace relevel {

// Every kind of directory entry but the volume label.
constexpr uint16_t search_all_but_label = 0x00F7;

// Counts the directory entries that match name (NUL-terminated); 0 when the search fails.
void count_matching_files(FileLayer& layer, const std::string& name, uint16_t& count);

// Whether name (NUL-terminated) could mean more than one file; drive gets the letter of
// the drive setting that would settle it, or 0 when none would.
bool name_has_rivals(FileLayer& layer, const std::string& name, char& drive);

// The drive letter of name (NUL-terminated) when no folder stands for that drive, so that
// nothing on it can be found; 0 when the name has one.
char unmapped_drive(FileLayer& layer, const std::string& name);

// Whether the file name (NUL-terminated) leads to has other names (hard links), which a
// change to it changes too.
bool file_has_other_names(FileLayer& layer, const std::string& name);

// Closes handle; rc gets 0, or DOS's own error code when the close fails.
void close_with_rc(FileLayer& layer, const uint16_t& handle, uint16_t& rc);

}  // namespace relevel
