// ALLUSERS.DAT of any content through open_user_database and the read_user_record loop.
#include "fuzz_run.h"
#include "wcdata/layouts.h"
#include "wcdata/user_database.h"

using namespace relevel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzRun run;
    const std::string file = fuzz::as_text(data, size);
    run.dos.add_file("ALLUSERS.DAT", file);
    run.state.bbs_config.user_file_path = "ALLUSERS.DAT";
    RunState& s = run.state;

    bool opened = fuzz::returns(run, open_user_database);
    fuzz::require(opened, "open_user_database ended the run on a readable file");
    fuzz::require(s.record_buffer.size() == static_cast<std::size_t>(s.user_record_length),
                  "record buffer not sized to the record length");
    fuzz::require(s.user_record_length >= 0 && s.user_record_length <= 32767,
                  "record length out of range");

    // The pass refuses shorter records before reading any; so does this target.
    if (s.user_record_length >= static_cast<int32_t>(allusers_layout::shortest_record)) {
        const std::size_t r = static_cast<std::size_t>(s.user_record_length);
        const std::size_t whole = size / r;  // the header's place included
        std::size_t records = 0;
        UserRecordView view;
        for (int32_t n = 1;; ++n) {
            UserRecordStatus status = UserRecordStatus::end_of_data;
            bool read = fuzz::returns(run, [&](RunState& st) { status = read_user_record(st, n, view); });
            fuzz::require(read, "read_user_record ended the run");
            if (status == UserRecordStatus::end_of_data) break;
            fuzz::require(++records < whole, "a record read past the end of the file");
            fuzz::require(view.user_name.size() <= 25, "user name longer than 25");
            fuzz::require(view.security_level.size() <= 10, "level longer than 10");
            fuzz::require(s.record_buffer.size() == r, "record buffer resized");
        }
        fuzz::require(records + 1 == (whole == 0 ? 1 : whole), "whole records missed");
    }
    fuzz::returns(run, program_end);
    fuzz::require(run.dos.bytes("ALLUSERS.DAT") == file, "reading changed ALLUSERS.DAT");
    fuzz::require(run.dos.open_count() == 0, "ALLUSERS.DAT left open");
    return 0;
}
