#include "host_common/host_dos.h"

#include <cstdint>

namespace relevel {

namespace {

std::string_view asciiz(std::string_view name) { return name.substr(0, name.find('\0')); }

}  // namespace

DosResult start_search(std::string_view name, const DosNameRules::Listing& listing,
                       std::vector<FoundEntry> found, FindArea* area, FindSearches& searches,
                       DosNotes& notes) {
    notes.dos_name = asciiz(name);
    notes.name_found = listing.error == 0;
    notes.host_path = listing.paths.empty() ? std::string() : listing.paths.front();
    if (listing.error != 0) {
        searches.forget(area);
        return dos_error(listing.error);
    }
    searches.start(area, std::move(found));
    return dos_ok();
}

std::optional<uint32_t> moved_position(uint8_t method, int32_t offset, uint32_t current,
                                       int64_t size) {
    const int64_t base = method == 1 ? int64_t{current} : size;
    const int64_t target = method == 0 ? int64_t{static_cast<uint32_t>(offset)} : base + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) return std::nullopt;
    return static_cast<uint32_t>(target);
}

void SettledNames::note(std::string_view name, const DosNameRules::Candidates& found) {
    files_.erase(std::string(asciiz(name)));
    if (found.paths.size() == 1) files_.emplace(asciiz(name), found.paths.front());
}

Resolved SettledNames::resolve(const DosNameRules& names, std::string_view name) const {
    // A settled file that has gone is left to the open to find missing: not found.
    if (auto settled = files_.find(asciiz(name)); settled != files_.end())
        return {settled->second, 0};
    return names.resolve(name);
}

Resolved resolve_for_open(const DosNameRules& names, const SettledNames& settled,
                          std::string_view name, DosNotes& notes) {
    Resolved resolved = settled.resolve(names, name);
    notes.dos_name = asciiz(name);
    notes.name_found = resolved.error == 0;
    notes.host_path = resolved.path;
    notes.host_error = 0;
    return resolved;
}

bool name_has_rivals_noted(const DosNameRules& names, std::string_view name, char& drive,
                           DosNotes& notes, SettledNames* settled) {
    DosNameRules::Candidates found = names.candidates(name);
    if (settled != nullptr) settled->note(name, found);
    notes.dos_name = asciiz(name);
    notes.name_found = !found.paths.empty();
    notes.rivals.clear();
    if (found.paths.size() < 2) return false;
    notes.rivals = found.paths;
    notes.rivals_drive = found.drive;
    drive = found.drive;
    return true;
}

}  // namespace relevel
