// Writes the seed corpus of the fuzz targets: make_seeds DIR [SAMPLE_BBS]. Small files
// from the tests' fixture builder, one for each odd case of the three layouts, and, when
// the path of sample-bbs is given, a small sample BBS of each record length it is run with.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/wildcat_fixture.h"
#include "pass_input.h"

namespace fs = std::filesystem;
using namespace relevel;
using fakes::Bytes;

namespace {

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

void put(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The file of that name under dir, in any letter case.
fs::path find_named(const fs::path& dir, const std::string& upper) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        for (char& c : n) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (n == upper) return e.path();
    }
    return {};
}

fakes::AllusersSpec users_of_length(std::size_t r) {
    fakes::AllusersSpec s;
    s.record_length = r;
    s.users = {{.name = "JOHN DOE", .level = "DONOR"},
               {.status = 1, .name = "GONE AWAY", .level = "DONOR"},
               {.name = "MARY ROE", .level = "SYSOP"},
               {.name = "donor fan", .level = "donor"},
               {.name = "", .name_length = 0, .level = "DONOR"},
               {.name = "LONG NAME", .name_length = 40, .level = "DONOR"},
               {.name = "BAD LEVEL", .level = "DONOR", .level_length = 11},
               {.name = "PAT", .level = "DONOR"}};
    s.partial_tail = r / 2;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const fs::path root = argv[1];

    const std::vector<fakes::MakewildSpec> makewilds = {
        {},
        {.bbs_name = "A BBS NAME OF EXACTLY 30 BYTES", .user_dir = std::string(60, 'D')},
        {.user_dir = "", .user_dir_length = 0},
        {.user_dir_length = 200},
        {.bbs_name_length = 31},
        {.size = 100},
        {.size = 0},
        {.size = 300},
    };
    for (std::size_t i = 0; i < makewilds.size(); ++i)
        put(root / "makewild", "seed" + std::to_string(i), text(fakes::makewild_bytes(makewilds[i])));

    const std::vector<fakes::SeclevelSpec> seclevels = {
        {.levels = {{"NEWUSER"}, {"REGULAR"}, {"PATRON"}, {"SYSOP"}}},
        {},
        {.levels = {{"NEWUSER"}, {"TWO WORDS"}, {"lower"}}, .cut_last = 5},
        {.levels = {{"NEWUSER"}, {"REGULAR"}}, .cut_last = 6},
        {.levels = {{"X", 0}, {"Y", 11}, {"SYSOP"}}},
    };
    for (std::size_t i = 0; i < seclevels.size(); ++i)
        put(root / "seclevel", "seed" + std::to_string(i), text(fakes::seclevel_bytes(seclevels[i])));

    std::vector<fakes::AllusersSpec> allusers = {users_of_length(135), users_of_length(256)};
    fakes::AllusersSpec odd;
    odd.record_length = 256;
    odd.length_word = 0x8000;
    odd.users = {{.name = "A", .level = "DONOR"}};
    allusers.push_back(odd);
    allusers.push_back({.record_length = 100, .users = {{.name = "SHORT", .level = "DONOR"}}});
    allusers.push_back({.record_length = 256, .size = 13});
    allusers.push_back({.record_length = 256, .size = 0});
    for (std::size_t i = 0; i < allusers.size(); ++i)
        put(root / "allusers", "seed" + std::to_string(i), text(fakes::allusers_bytes(allusers[i])));

    // Whole runs: a BBS where DONOR became PATRON, at two record lengths, and odd ones.
    const fakes::SeclevelSpec renamed{.levels = {{"PATRON"}, {"NEWUSER"}, {"SYSOP"}}};
    int n = 0;
    for (const auto& users : allusers) {
        fuzz::PassInput in{text(fakes::makewild_bytes({})), text(fakes::seclevel_bytes(renamed)),
                           text(fakes::allusers_bytes(users))};
        put(root / "pass", "seed" + std::to_string(n++), fuzz::join_pass_input(in));
    }
    fuzz::PassInput in{text(fakes::makewild_bytes({.user_dir = ""})),
                       text(fakes::seclevel_bytes(renamed)), text(fakes::allusers_bytes(allusers[1]))};
    put(root / "pass", "seed" + std::to_string(n++), fuzz::join_pass_input(in));

    // Small sample BBSes from sample-bbs, when it is there.
    if (argc > 2) {
        for (const char* length : {"135", "300"}) {
            const fs::path dir = root / ".sample" / length;
            fs::remove_all(dir);
            const std::string cmd = std::string("'") + argv[2] + "' --users 12 --record-length " +
                                    length + " '" + dir.string() + "' >/dev/null";
            if (std::system(cmd.c_str()) != 0) continue;
            fs::path mw = find_named(dir, "MAKEWILD.DAT");
            fs::path sl = find_named(dir, "SECLEVEL.DAT");
            fs::path au = find_named(dir, "ALLUSERS.DAT");
            if (mw.empty() || sl.empty() || au.empty()) continue;
            const std::string name = std::string("sample") + length;
            put(root / "makewild", name, slurp(mw));
            put(root / "seclevel", name, slurp(sl));
            put(root / "allusers", name, slurp(au));
            put(root / "pass", name, fuzz::join_pass_input({slurp(mw), slurp(sl), slurp(au)}));
        }
        fs::remove_all(root / ".sample");
    }
    return 0;
}
