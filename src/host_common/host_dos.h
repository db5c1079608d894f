#pragma once
// The DOS services of a host as its programs see them besides the platform interface: the
// DOS-name rules it resolves by, the host files a name could mean, and the notes it keeps
// for the line after the run.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_common/dos_name_rules.h"
#include "host_common/find_records.h"
#include "platform/dos_services.h"

namespace relevel {

// What the services remember for the line the run ends with on standard error.
struct DosNotes {
    std::string dos_name;       // the DOS name of the last open, search or rivals query
    bool name_found = false;    // whether that name led to an entry
    std::string host_path;      // the host file of the last failed call, or of that name
    long host_error = 0;        // the host error of the last failed host call; 0 when none
    std::vector<std::string> rivals;  // the files the last rivals query found, when several
    char rivals_drive = 0;            // the drive whose setting settles them, or 0
    std::string written_path;   // the file last opened with write access
    unsigned long written_links = 0;  // how many names (hard links) that file has
    bool partial_write = false;       // the last write may have landed in part
    unsigned long writes_landed = 0;  // writes that changed bytes of a file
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

// The end of DosServices::find_first over what names listed and the entries found: the
// name and its first path noted, and the search started in area (the listing's error, and
// the area's search ended, when nothing matched).
DosResult start_search(std::string_view name, const DosNameRules::Listing& listing,
                       std::vector<FoundEntry> found, FindArea* area, FindSearches& searches,
                       DosNotes& notes);

// The position a DOS move (42h) leads to, from the start (method 0, the offset taken as
// unsigned), the current position (1) or the end of a file of size bytes (2); nullopt when
// it lies outside 0..4 GiB-1.
std::optional<uint32_t> moved_position(uint8_t method, int32_t offset, uint32_t current,
                                       int64_t size);

// The DOS names whose rivals query found exactly one file, each with that file: an open
// of such a name opens it, or finds it gone, even if a file the name would lead to first
// has appeared meanwhile (a backup unpacked during the dialogue).
class SettledNames {
public:
    // Takes the answer of a rivals query for name.
    void note(std::string_view name, const DosNameRules::Candidates& found);
    // The host file name means: the settled one, else what names resolves it to.
    Resolved resolve(const DosNameRules& names, std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> files_;  // by the name up to its NUL
};

// The host file an open of name means (through settled), with the name, whether it led
// to an entry and that entry's path noted, and the last host error cleared.
Resolved resolve_for_open(const DosNameRules& names, const SettledNames& settled,
                          std::string_view name, DosNotes& notes);

// DosServices::name_has_rivals over names, with the query and its answer noted in notes,
// and in settled when given.
bool name_has_rivals_noted(const DosNameRules& names, std::string_view name, char& drive,
                           DosNotes& notes, SettledNames* settled = nullptr);

}  // namespace relevel
