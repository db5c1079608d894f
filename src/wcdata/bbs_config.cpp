#include "wcdata/bbs_config.h"

#include <string_view>

#include "driver/run_state.h"
#include "screen/colour.h"
#include "screen/frame.h"
#include "wcdata/layouts.h"
#include "wcdata/open_mode.h"
#include "wcdata/record_access.h"

namespace relevel {

namespace {
constexpr int bbs_name_row = 6;
}

BbsConfig load_bbs_config(RunState& state) {
    using namespace makewild_layout;
    BbsConfig config;
    set_record_length(state, block_length);
    open_data_file(state, "MAKEWILD.DAT", configuration_open_mode(state.dos_class));
    read_block(state, 0);  // a short file leaves the rest of the block as spaces

    config.bbs_name = read_counted_field(state.record_buffer, bbs_name_offset, bbs_name_width).text;
    set_colour(state.screen, 15, 0);
    state.platform.console.move_to_row(bbs_name_row);
    show_message(state.screen, config.bbs_name);

    const CountedText dir = read_counted_field(state.record_buffer, user_dir_offset, user_dir_width);
    if (dir.length == 0) {
        config.path_missing = flag_true;
    } else {
        config.user_file_path = dir.text + "ALLUSERS.DAT";
    }
    close_data_file(state);
    return config;
}

bool bad_path_information(const BbsConfig& config) {
    return config.path_missing != flag_false ||
           config.user_file_path.find_first_of(std::string_view("\0*?", 3)) != std::string::npos;
}

}  // namespace relevel
