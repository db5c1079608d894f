#pragma once
// A DosServices that passes every call on to the wrapped services unchanged: the base of
// the doubles that watch or change a few calls and leave the others as they are.
#include <cstdint>
#include <string_view>

#include "platform/dos_services.h"

namespace relevel::fakes {

class ForwardingDos : public DosServices {
public:
    explicit ForwardingDos(DosServices& wrapped) : inner(wrapped) {}

    void version(uint8_t& major, uint8_t& minor) override { inner.version(major, minor); }
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override {
        return inner.open(name, mode, handle);
    }
    DosResult close(uint16_t handle) override { return inner.close(handle); }
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override {
        return inner.read(handle, buffer, count, moved);
    }
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override {
        return inner.write(handle, buffer, count, moved);
    }
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override {
        return inner.move_position(handle, method, offset, position);
    }
    void set_transfer_area(FindArea* area) override { inner.set_transfer_area(area); }
    DosResult find_first(std::string_view name, uint16_t attribute) override {
        return inner.find_first(name, attribute);
    }
    DosResult find_next() override { return inner.find_next(); }
    CriticalErrorHandler* critical_vector() override { return inner.critical_vector(); }
    void set_critical_vector(CriticalErrorHandler* handler) override {
        inner.set_critical_vector(handler);
    }
    void close_all_files() override { inner.close_all_files(); }
    bool name_has_rivals(std::string_view name, char& drive) override {
        return inner.name_has_rivals(name, drive);
    }
    bool file_has_other_names(std::string_view name) override {
        return inner.file_has_other_names(name);
    }
    bool drive_is_set(char drive) override { return inner.drive_is_set(drive); }
    char unmapped_drive(std::string_view name) override { return inner.unmapped_drive(name); }

    DosServices& inner;
};

}  // namespace relevel::fakes
