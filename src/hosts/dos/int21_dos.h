#pragma once
// The DOS services of the DOS program: INT 21h itself. DOS resolves the names, so no
// name has rivals here, and a DOS file has one name (FAT knows no hard links). Device errors reach INT 24h, whose handler (start.S) notes the
// code and answers Fail; once the service has returned, the code goes to the handler the
// program has installed (the file layer's capture), or, outside the file layer, becomes
// the run-time error of the device error (70 write-protected, 71 not ready, 72 any other).
// Every write is checked against what DOS then reads back from the file, and made once
// more after that read when it did not land: an emulator's disk-image driver may drop a
// write it reports done. One that still has not landed is undone where the bytes it
// replaced are known, and fails with DOS error 29 (write fault). The file opened for
// reading and writing (the user file) is read through a DosReadAhead; the check of a write
// reads from DOS, never from it.
#include "hosts/dos/dos_read_ahead.h"
#include "platform/dos_services.h"

namespace relevel::dos {

class Int21Dos final : public DosServices {
public:
    Int21Dos();

    void version(uint8_t& major, uint8_t& minor) override;
    // The sharing bits of the mode are given only from DOS 3.00 on, which knows them.
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override;
    DosResult close(uint16_t handle) override;
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override;
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override;
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override;
    void set_transfer_area(FindArea* area) override;
    DosResult find_first(std::string_view name, uint16_t attribute) override;
    DosResult find_next() override;
    CriticalErrorHandler* critical_vector() override;
    void set_critical_vector(CriticalErrorHandler* handler) override;
    // The program opens no files through a run-time of its own: nothing to close.
    void close_all_files() override {}
    bool name_has_rivals(std::string_view, char& drive) override {
        drive = 0;
        return false;
    }
    bool file_has_other_names(std::string_view) override { return false; }
    char unmapped_drive(std::string_view) override { return 0; }
    bool drive_is_set(char) override { return false; }
    // The user file is opened in compatibility mode, which keeps other writers out.
    bool open_file_length_held() override { return true; }

private:
    // Clears the noted device error before a service.
    void before_service();
    // After a service: its result, with a noted device error handed over.
    DosResult after_service(bool carry, uint16_t ax);
    // 3Fh read or 40h write of count bytes at the buffer's offset; moved gets the bytes moved.
    DosResult transfer(uint8_t service, uint16_t handle, uint16_t buffer, uint16_t count,
                       uint16_t& moved);
    // 42h itself.
    DosResult seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position);
    // 42h to at, then 3Fh of count bytes.
    DosResult read_at(uint16_t handle, uint32_t at, uint8_t* buffer, uint16_t count,
                      uint16_t& moved);
    // The write of count bytes at at, checked against what DOS reads back (above); held
    // is what DOS read there before, when the read-ahead holds it.
    DosResult checked_write(uint16_t handle, uint32_t at, const uint8_t* buffer, uint16_t count,
                            uint16_t& moved, const uint8_t* held);
    // 42h to at, then 40h of count bytes.
    DosResult write_at(uint16_t handle, uint32_t at, const uint8_t* data, uint16_t count,
                       uint16_t& moved);
    // Where the file's bytes and the bytes to write differ.
    struct Span;
    // n bytes of the file, at offset base of a write's range, against data: span gets where
    // they differ; with keep, the file's bytes of that span are kept there (when they fit).
    static void note_differences(const uint8_t* file_bytes, const uint8_t* data, uint16_t base,
                                 uint16_t n, Span& span, uint8_t* keep);
    // The same for the bytes at..at+count, read back from DOS.
    DosResult compare_with_file(uint16_t handle, uint32_t at, const uint8_t* data,
                                uint16_t count, Span& span, uint8_t* keep);

    uint8_t major_ = 0;
    uint8_t minor_ = 0;
    CriticalErrorHandler* handler_ = nullptr;  // nullptr: the platform's own
    // The file read through the read-ahead (0: none) and its position, which DOS's own
    // position follows only where a DOS call needs it.
    uint16_t ahead_handle_ = 0;
    uint32_t ahead_position_ = 0;
    DosReadAhead ahead_;
};

}  // namespace relevel::dos
