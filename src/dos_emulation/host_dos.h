#pragma once
// The DOS services of a host as its programs see them besides the platform interface: the
// DOS-name rules it resolves by, the host files a name could mean, and the notes it keeps
// for the line after the run.
#include <string>
#include <string_view>
#include <vector>

#include "dos_emulation/dos_name_rules.h"
#include "platform/dos_services.h"

namespace relevel {

// What the services remember for the line the run ends with on standard error.
struct DosNotes {
    std::string dos_name;       // the DOS name of the last open, search or rivals query
    bool name_found = false;    // whether that name led to an entry
    std::string host_path;      // the host file of the last failed call, or of that name
    long host_error = 0;        // the host error of the last failed host call; 0 when none
    bool write_protected = false;     // that error was a write-protected medium
    // The files the last rivals query found, when several, or the letter-case twins that
    // kept the last open or search from finding its name.
    std::vector<std::string> rivals;
    char rivals_drive = 0;            // the drive whose setting settles them, or 0
    char unmapped_drive = 0;          // the last name's drive, when no folder stands for it
    unsigned long other_names = 0;    // the other names (hard links) the last query found
    std::string written_path;   // the file last opened with write access
    unsigned long written_links = 0;  // how many names (hard links) that file has
    bool partial_write = false;       // the last write may have landed in part
    unsigned long writes_landed = 0;  // writes that changed bytes of a file
    // Another program cut the file written short while it was open (seen by a size query
    // or after a write, which then took back what it made the file grow by).
    bool cut_short = false;
    // At its close, the path of the file written named another file (it was replaced).
    bool replaced = false;
};

class HostDos : public DosServices {
public:
    // The rules DOS names are resolved by.
    virtual const DosNameRules& names() const = 0;
    // Every host file a DOS name could mean, the one it resolves to first.
    DosNameRules::Candidates candidates(std::string_view dos_name) const {
        return names().candidates(dos_name);
    }
    virtual const DosNotes& notes() const = 0;
    // A host error number of the notes in the host's own words.
    virtual std::string host_error_text(long host_error) const = 0;
    // A host path as the host's users write it (UTF-8), for messages.
    virtual std::string shown_path(const std::string& host_path) const = 0;
};

}  // namespace relevel
