#include "wcdata/level_table.h"

#include "driver/run_state.h"
#include "wcdata/layouts.h"
#include "wcdata/open_mode.h"
#include "wcdata/record_access.h"

namespace relevel {

void load_level_names(RunState& state) {
    using namespace seclevel_layout;
    open_data_file(state, "SECLEVEL.DAT", configuration_open_mode(state.dos_class));
    int16_t i = 0;
    while (i < max_level_index) {
        set_record_length(state, record_length);
        const uint16_t got = read_block(state, record_position(i, record_length));
        if (got < shortest_record) break;
        state.level_names[static_cast<std::size_t>(i)] =
            read_counted_field(state.record_buffer, name_offset, name_width).text;
        ++i;
    }
    state.level_count = i;
    close_data_file(state);
}

}  // namespace relevel
