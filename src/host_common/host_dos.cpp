#include "host_common/host_dos.h"

namespace relevel {

bool name_has_rivals_noted(const DosNameRules& names, std::string_view name, char& drive,
                           DosNotes& notes) {
    DosNameRules::Candidates found = names.candidates(name);
    notes.dos_name = name.substr(0, name.find('\0'));
    notes.name_found = !found.paths.empty();
    notes.rivals.clear();
    if (found.paths.size() < 2) return false;
    notes.rivals = found.paths;
    notes.rivals_drive = found.drive;
    drive = found.drive;
    return true;
}

}  // namespace relevel
