#pragma once
// Handle-based file access that reports every failure as an ECode and never raises a
// run-time error. ECode: 0 success, 256 + e a DOS service failed with DOS error e,
// 1-255 a critical-error code recorded during a call that DOS reported as successful.
#include <cstdint>
#include <string>

#include "platform/dos_services.h"

namespace relevel {

// The ECode of a DOS service that failed with DOS error e: e's low byte, high byte 1.
constexpr uint16_t dos_error_ecode(uint16_t e) {
    return static_cast<uint16_t>(0x0100 | (e & 0x00FF));
}

// The action codes of file_open and of file_transfer. They are two calls' codes, not one
// set: close (file_open) and read (file_transfer) share 0 as the program's callers pass them.
namespace file_action {
constexpr uint16_t close = 0;  // file_open with an empty name; the action is not looked at
constexpr uint16_t open_existing = 2;
constexpr uint16_t read = 0;   // file_transfer
constexpr uint16_t write = 1;
}  // namespace file_action

// The layer's state: the DOS services it calls, the critical-error capture and the
// find work area of count_matching_files. It is also the capture's INT 24h handler.
class FileLayer final : public CriticalErrorHandler {
public:
    explicit FileLayer(DosServices& dos_services) : dos(dos_services) {}
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;

    // critical_capture_handler: records the low byte of DI and answers "fail".
    uint8_t on_critical_error(uint16_t di) override;

    DosServices& dos;
    CriticalErrorHandler* saved_handler = nullptr;
    bool capture_in_place = false;
    uint16_t recorded_code = 0;
    FindArea find_area;
};

// Puts the capture in place (when it is not) and clears the recorded code.
void install_critical_capture(FileLayer& layer);
// Puts the saved INT 24h handler back when the capture is in place.
void remove_critical_capture(FileLayer& layer);
// The ECode of the DOS step just made: 256 + error when it failed, else the recorded code.
uint16_t compose_ecode(const FileLayer& layer, const DosResult& result);

// Empty name: closes handle (action not looked at). Otherwise opens the existing file
// `name` (its NUL byte included) with the mode's low byte and writes handle on success.
void file_open(FileLayer& layer, const uint16_t& action, const std::string& name,
               const uint16_t& mode, uint16_t& handle, uint16_t& ecode);

// Gives the file's size and puts its position back to 0.
void file_size_rewind(FileLayer& layer, const uint16_t& handle, uint32_t& size,
                      uint16_t& ecode);

// Gives the file's size now and leaves its position alone: the check a rewrite in place
// makes that the file still holds the record, one host call where the host has one.
void file_size(FileLayer& layer, const uint16_t& handle, uint32_t& size, uint16_t& ecode);

// Reads (action 0) or writes (action 1) count bytes at position (0: at the current
// position, no move); count gets the bytes actually moved.
void file_transfer(FileLayer& layer, const uint16_t& handle, const uint16_t& action,
                   const uint32_t& position, uint8_t* buffer, uint16_t& count,
                   uint16_t& ecode);

}  // namespace relevel
