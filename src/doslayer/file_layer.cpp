#include "doslayer/file_layer.h"

namespace relevel {

uint8_t FileLayer::on_critical_error(uint16_t di) {
    recorded_code = di & 0x00FF;
    return critical_answer::fail;
}

void install_critical_capture(FileLayer& layer) {
    if (!layer.capture_in_place) {
        layer.saved_handler = layer.dos.critical_vector();
        layer.dos.set_critical_vector(&layer);
        layer.capture_in_place = true;
    }
    layer.recorded_code = 0;
}

void remove_critical_capture(FileLayer& layer) {
    if (layer.capture_in_place) {
        layer.dos.set_critical_vector(layer.saved_handler);
        layer.capture_in_place = false;
    }
}

uint16_t compose_ecode(const FileLayer& layer, const DosResult& result) {
    if (result.failed) return dos_error_ecode(result.error);
    return layer.recorded_code;
}

void file_open(FileLayer& layer, const uint16_t& /*action*/, const std::string& name,
               const uint16_t& mode, uint16_t& handle, uint16_t& ecode) {
    install_critical_capture(layer);
    uint16_t code;
    if (name.empty()) {
        code = compose_ecode(layer, layer.dos.close(handle));
    } else {
        uint16_t opened = 0;
        const DosResult result = layer.dos.open(name, static_cast<uint8_t>(mode & 0xFF), opened);
        code = compose_ecode(layer, result);
        // A file that DOS opened is handed over even when a device error was recorded on
        // the way, so that the caller can close it.
        if (!result.failed) handle = opened;
    }
    ecode = code;
    remove_critical_capture(layer);
}

void file_size_rewind(FileLayer& layer, const uint16_t& handle, uint32_t& size,
                      uint16_t& ecode) {
    install_critical_capture(layer);
    uint32_t position = 0;
    uint16_t code = compose_ecode(layer, layer.dos.move_position(handle, 2, 0, position));
    if (code == 0) {
        size = position;
        code = compose_ecode(layer, layer.dos.move_position(handle, 0, 0, position));
    }
    ecode = code;
    remove_critical_capture(layer);
}

void file_size(FileLayer& layer, const uint16_t& handle, uint32_t& size, uint16_t& ecode) {
    install_critical_capture(layer);
    uint32_t now = 0;
    const uint16_t code = compose_ecode(layer, layer.dos.file_size(handle, now));
    if (code == 0) size = now;
    ecode = code;
    remove_critical_capture(layer);
}

void file_transfer(FileLayer& layer, const uint16_t& handle, const uint16_t& action,
                   const uint32_t& position, uint8_t* buffer, uint16_t& count,
                   uint16_t& ecode) {
    install_critical_capture(layer);
    uint16_t code = 0;
    if (position != 0) {
        uint32_t reached = 0;
        code = compose_ecode(layer, layer.dos.move_position(handle, 0,
                                                            static_cast<int32_t>(position), reached));
    }
    if (code == 0) {
        uint16_t moved = 0;
        DosResult result = action == file_action::write
                               ? layer.dos.write(handle, buffer, count, moved)
                               : layer.dos.read(handle, buffer, count, moved);
        code = compose_ecode(layer, result);
        if (code == 0) count = moved;
    }
    ecode = code;
    remove_critical_capture(layer);
}

}  // namespace relevel
