#include "doslayer/dos_queries.h"

namespace relevel {

void count_matching_files(FileLayer& layer, const std::string& name, uint16_t& count) {
    layer.dos.set_transfer_area(&layer.find_area);
    uint16_t found = 0;
    if (!layer.dos.find_first(name, search_all_but_label).failed) {
        found = 1;
        while (!layer.dos.find_next().failed) ++found;
    }
    count = found;
}

bool name_has_rivals(FileLayer& layer, const std::string& name, char& drive) {
    drive = 0;
    return layer.dos.name_has_rivals(name, drive);
}

char unmapped_drive(FileLayer& layer, const std::string& name) {
    return layer.dos.unmapped_drive(name);
}

bool file_has_other_names(FileLayer& layer, const std::string& name) {
    return layer.dos.file_has_other_names(name);
}

void close_with_rc(FileLayer& layer, const uint16_t& handle, uint16_t& rc) {
    rc = 0;
    DosResult result = layer.dos.close(handle);
    if (result.failed) rc = result.error;
}

}  // namespace relevel
