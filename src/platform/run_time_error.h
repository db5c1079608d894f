#pragma once
// The run-time error facility: a failing platform operation raises a RunTimeError
// (raise_run_time_error) in place of completing, and the armed error trap receives its
// number.

namespace relevel {

struct RunTimeError {
    int number;
};

namespace runtime_err {
constexpr int illegal_function_call = 5;   // any other unexpected failure
constexpr int overflow = 6;                // arithmetic overflow
constexpr int out_of_memory = 7;
constexpr int division_by_zero = 11;       // a divide error (DOS: INT 0)
constexpr int device_io = 57;              // the console cannot be written or read
constexpr int permission_denied = 70;      // DOS refused access to a file
constexpr int disk_not_ready = 71;         // a drive is not ready (floppy door open)
constexpr int disk_media = 72;             // the disk medium is faulty
}  // namespace runtime_err

}  // namespace relevel
