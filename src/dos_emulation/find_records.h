#pragma once
// DOS's directory searches (find first, find next) over the entries a host has found: the
// search attribute's admission rule, the find record in the disk transfer area, and the
// searches under way, one per transfer area.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_services.h"

namespace relevel {

namespace dos_attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
}  // namespace dos_attr

// One directory entry as a search reports it.
struct FoundEntry {
    std::string name;
    uint32_t size = 0;
    uint8_t attribute = 0;
    uint16_t time = 0;  // DOS packed time and date; 0 for a time before 1980
    uint16_t date = 0;
};

// Whether a search with search_attribute admits an entry: plain and read-only files always;
// hidden, system and directory entries only when the search asks for them.
bool search_admits(uint16_t search_attribute, uint8_t entry_attribute);

// DOS's packed time and date of a local time (year as in 1980, month 1-12); both 0 for a
// time before 1980.
void dos_time_stamp(int year, int month, int day, int hour, int minute, int second,
                    uint16_t& time, uint16_t& date);

// Fills the find record: attribute, time, date, size and the name, cut to 12 bytes.
void fill_find_area(FindArea& area, const FoundEntry& entry);

// The searches under way, each in its transfer area.
class FindSearches {
public:
    // Starts a search in area over entries (at least one), sorted by name, and fills the
    // area with the first.
    void start(FindArea* area, std::vector<FoundEntry> entries);
    // Fills area with the next entry of its search; fails (18) when there is none.
    DosResult next(FindArea* area);
    // Ends the search in area.
    void forget(FindArea* area) { searches_.erase(area); }

private:
    struct Search {
        std::vector<FoundEntry> entries;
        std::size_t next = 0;
    };
    std::map<FindArea*, Search> searches_;
};

}  // namespace relevel
