#pragma once
// The census of wclevels, the same for every host: every level SECLEVEL.DAT defines with
// the number of active users carrying it, and every level active users carry that
// SECLEVEL.DAT no longer defines. The files are read through the same file layer and
// data-file readers as relevel. Nothing here throws: a failure of the readers comes back
// through run_catching_ends, as relevel's do.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {
struct RunState;
}

namespace relevel::census {

struct LevelRow {
    std::string level;  // CP437 bytes as stored
    int32_t active = 0;
    bool defined = false;
};

struct Census {
    std::string bbs_name;
    std::string user_file;  // as the host shows it
    int32_t record_length = 0;
    int32_t records = 0;
    int32_t active = 0;
    int32_t active_without_level = 0;
    std::vector<LevelRow> levels;  // SECLEVEL.DAT order, then undefined ones as first met
};

// What the host adds to the census: how a text of the files is shown, where a user file
// that led nowhere was looked for, the files a name could mean, and the user file as the
// host names it.
class CensusHost {
public:
    virtual ~CensusHost() = default;
    // A CP437 text of the files as the output shows it.
    virtual std::string shown(std::string_view cp437) const = 0;
    // Words to follow "not found" for the DOS name (" in /srv/bbs"), or nothing.
    virtual std::string not_found_where(std::string_view dos_name) const = 0;
    // The message when the DOS name (`what` names it in the message) could mean more than
    // one file, or lies on a drive no folder stands for; else empty.
    virtual std::string rivals(const std::string& what, std::string_view dos_name) const = 0;
    // Why a file the search did not find is missing: the files it could be that DOS
    // cannot tell apart, or else `not_found`.
    virtual std::string missing(const std::string& what, std::string not_found) const = 0;
    // The user file as the host names it.
    virtual std::string user_file(std::string_view dos_name) const = 0;
    // The file a reader could not read (its ECode is state.ecode) and why, in words.
    virtual std::string unreadable(const RunState& state) const = 0;
};

// How a census ended: status 0 with the census taken, else the exit status and the
// message for standard error (without "wclevels: ").
struct CensusEnd {
    int status = 0;
    std::string message;
};

// Takes the census of the BBS in the current directory into `census`.
CensusEnd take_census(RunState& state, const CensusHost& host, Census& census);

// The census as the text wclevels writes, "\n" ending each line.
std::string format_census(const Census& census, const CensusHost& host);

}  // namespace relevel::census
