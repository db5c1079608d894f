#pragma once
// The one state record of a run, from start-up to program end. Never copied.
#include <cstdint>
#include <string>

#include "doslayer/file_layer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/pc_hardware.h"
#include "platform/signals.h"
#include "platform/tones.h"
#include "screen/screen.h"
#include "wcdata/bbs_config.h"
#include "wcdata/level_table.h"
#include "wcdata/record_access.h"

namespace relevel {

// Everything the run asks of the system it runs on.
struct Platform {
    Console& console;
    Clock& clock;
    ToneGenerator& tones;
    PcHardware& hardware;
    DosServices& dos;
    Signals& signals;
};

struct RunState {
    explicit RunState(const Platform& p)
        : platform(p), screen{p.console, p.hardware, p.clock, p.tones, {}}, files(p.dos) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    Platform platform;
    Screen screen;     // the console side, with the message line
    FileLayer files;   // the file layer's state

    // Start-up and title screen.
    std::string title1, title2, title3;
    int16_t dos_version_number = 0;
    int16_t dos_class = 0;

    // Configuration and level names.
    BbsConfig bbs_config;
    LevelNames level_names;
    int16_t level_count = 0;

    // The dialogue's answers.
    std::string old_level;
    std::string new_level;
    std::string new_level_field;  // 11 bytes once built

    // The conversion pass. Wider than 16 bits so that a file of more than 32767 records
    // is visited to its end.
    int32_t record_number = 0;
    int32_t modified_count = 0;

    // The data file in hand: its DOS handle (0 = none open), the record buffer, and the
    // record length of the user file.
    uint16_t open_handle = 0;
    RecordBuffer record_buffer;
    int32_t user_record_length = 0;
    bool user_file_too_large = false;  // its size lies beyond what DOS positions address

    // Error reporting and the end of the run.
    std::string error_context;  // names the data file last begun; empty at start
    int16_t error_number = 0;
    uint16_t ecode = 0;         // the ECode variable the file-layer calls write
    uint16_t element = 0;       // always 0
    uint16_t close_rc = 0;      // return code of close_with_rc at program end, not read
    int exit_status = 1;        // what program_end exits with
};

}  // namespace relevel
