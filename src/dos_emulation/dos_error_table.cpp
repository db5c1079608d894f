#include "dos_emulation/dos_error_table.h"

#include "platform/dos_services.h"

namespace relevel {

const HostErrorRow* DosErrorTable::row(long host) const {
    for (const HostErrorRow& r : rows_) {
        if (r.host == host) return &r;
    }
    return nullptr;
}

uint16_t DosErrorTable::dos_error(long host) const {
    const HostErrorRow* r = row(host);
    if (r == nullptr) return dos_err::general_failure;
    return r->dos != 0 ? r->dos : dos_err::fail_on_int24;
}

bool DosErrorTable::is_device_error(long host) const {
    const HostErrorRow* r = row(host);
    return r != nullptr && r->dos == 0;
}

uint16_t DosErrorTable::critical_code(long host, uint16_t operation_code) const {
    const HostErrorRow* r = row(host);
    if (r == nullptr || r->dos != 0 || r->critical < 0) return operation_code;
    return static_cast<uint16_t>(r->critical);
}

}  // namespace relevel
