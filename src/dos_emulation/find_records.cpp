/*
 * Keeps directory searches going between calls and writes each found entry into the caller's find
 * area in the DOS layout. A search is known by its area's address, so start must come before next,
 * with the same pointer. Both fill the area through fill_find_area, which leaves the bytes before
 * the attribute untouched.
 */
#include "dos_emulation/find_records.h"

#include <algorithm>

namespace relevel {

namespace {

constexpr std::size_t find_attribute_offset = 21;
constexpr std::size_t find_time_offset = 22;
constexpr std::size_t find_date_offset = 24;
constexpr std::size_t find_size_offset = 26;
constexpr std::size_t find_name_offset = 30;
constexpr std::size_t find_name_size = 13;

void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
    put16(at, static_cast<uint16_t>(value & 0xFFFF));
    put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

// Only directory, hidden and system bits can exclude an entry; other attribute bits never do.
bool search_admits(uint16_t search_attribute, uint8_t entry_attribute) {
    for (uint8_t special : {dos_attr::directory, dos_attr::hidden, dos_attr::system}) {
        if ((entry_attribute & special) && !(search_attribute & special)) return false;
    }
    return true;
}

// Seconds are halved to fit five bits: 1995-07-14 13:45:31 gives time 0x6DAF and date 0x1EEE, so
// an odd second is lost.
void dos_time_stamp(int year, int month, int day, int hour, int minute, int second,
                    uint16_t& time, uint16_t& date) {
    if (year < 1980) {
        time = 0;
        date = 0;
        return;
    }
    time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

void fill_find_area(FindArea& area, const FoundEntry& entry) {
    uint8_t* bytes = area.bytes;
    bytes[find_attribute_offset] = entry.attribute;
    put16(bytes + find_time_offset, entry.time);
    put16(bytes + find_date_offset, entry.date);
    put32(bytes + find_size_offset, entry.size);
    std::fill(bytes + find_name_offset, bytes + find_name_offset + find_name_size, 0);
    // A longer name is cut to 12 bytes, so the last of the 13 zeroed bytes still ends it.
    const std::size_t length = std::min(entry.name.size(), find_name_size - 1);
    std::copy_n(entry.name.begin(), length, bytes + find_name_offset);
}

// Needs at least one entry, since the first is written at once. Starting again on the same area
// replaces its search.
void FindSearches::start(FindArea* area, std::vector<FoundEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    Search& search = searches_[area];
    search.entries = std::move(entries);
    search.next = 1;
    fill_find_area(*area, search.entries.front());
}

DosResult FindSearches::next(FindArea* area) {
    auto search = searches_.find(area);
    if (search == searches_.end()) return dos_error(dos_err::no_more_files);
    if (search->second.next >= search->second.entries.size()) {
        // Once forgotten, the search gives the same error on further calls.
        searches_.erase(search);
        return dos_error(dos_err::no_more_files);
    }
    fill_find_area(*area, search->second.entries[search->second.next++]);
    return dos_ok();
}

}  // namespace relevel
