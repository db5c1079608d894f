// The DOS-name rules over a tree in memory, with the drive-letter roots a Windows host
// has: what a name resolves to, the rivals of a guessed root and of two 8.3 spellings.
#include "dos_emulation/dos_name_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/memory_directory.h"
#include "platform/dos_services.h"

namespace relevel {
namespace {

struct RulesCase {
    const char* name;
    std::vector<std::string> files;
    std::string cwd;
    std::map<char, std::string> drives;
    std::string dos_name;
    std::string resolved;  // empty: not found
    std::vector<std::string> candidates;
    char drive;            // when there are rivals
    // Symbolic links (first) to files (second), added after the files.
    std::vector<std::pair<std::string, std::string>> links = {};
    uint16_t error = dos_err::file_not_found;  // when not found
    std::vector<std::string> twins = {};       // when not found
    char unmapped = 0;  // the name's drive, when no folder stands for it
};
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

class DosNameRulesOnDriveRoots : public ::testing::TestWithParam<RulesCase> {};

TEST_P(DosNameRulesOnDriveRoots, ResolveAndRivals) {
    const RulesCase& c = GetParam();
    auto tree = std::make_unique<fakes::MemoryDirectory>();
    for (const std::string& f : c.files) tree->add_file(f);
    for (const auto& [link, target] : c.links) tree->add_link(link, target);
    DosNameRules rules(c.cwd, c.drives, std::move(tree));
    Resolved r = rules.resolve(c.dos_name);
    EXPECT_EQ(r.path, c.resolved);
    EXPECT_EQ(r.error, c.resolved.empty() ? c.error : 0);
    EXPECT_EQ(r.twins, c.twins);
    EXPECT_EQ(rules.unmapped_drive(c.dos_name), c.unmapped);
    DosNameRules::Candidates found = rules.candidates(c.dos_name);
    EXPECT_EQ(found.paths, c.candidates);
    if (found.paths.size() > 1) {
        EXPECT_EQ(found.drive_settles ? found.drive : 0, c.drive);
    }
}

const std::string live = "D:/c/WC30/DATA/ALLUSERS.DAT";

INSTANTIATE_TEST_SUITE_P(
    Layouts, DosNameRulesOnDriveRoots,
    ::testing::Values(
        RulesCase{"NearestAncestor", {"D:/dos/c/WC30/ALLUSERS.DAT"}, "D:/dos/c/WC30", {},
                  "C:\\WC30\\ALLUSERS.DAT", "D:/dos/c/WC30/ALLUSERS.DAT",
                  {"D:/dos/c/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"UpToTheDriveRoot", {"D:/WC30/ALLUSERS.DAT", "D:/dos/c/WC30/MAKEWILD.DAT"},
                  "D:/dos/c/WC30", {}, "\\WC30\\ALLUSERS.DAT", "D:/WC30/ALLUSERS.DAT",
                  {"D:/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"GuessWithARival", {"D:/dos/c/WC30/ALLUSERS.DAT", "D:/dos/c/WC30/WC30/ALLUSERS.DAT"},
                  "D:/dos/c/WC30", {}, "C:\\WC30\\ALLUSERS.DAT", "D:/dos/c/WC30/WC30/ALLUSERS.DAT",
                  {"D:/dos/c/WC30/WC30/ALLUSERS.DAT", "D:/dos/c/WC30/ALLUSERS.DAT"}, 'C'},
        RulesCase{"MappedDriveDecides", {"D:/dos/c/WC30/ALLUSERS.DAT", "D:/dos/c/WC30/WC30/ALLUSERS.DAT"},
                  "D:/dos/c/WC30", {{'C', "D:/dos/c"}}, "C:\\WC30\\ALLUSERS.DAT",
                  "D:/dos/c/WC30/ALLUSERS.DAT", {"D:/dos/c/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"DriveMappedToItsOwnRoot", {"C:/WILDCAT3/ALLUSERS.DAT"}, "C:/WILDCAT3", {{'C', "C:/"}},
                  "C:\\WILDCAT30\\ALLUSERS.DAT", "C:/WILDCAT3/ALLUSERS.DAT", {"C:/WILDCAT3/ALLUSERS.DAT"}, 0},
        // DOS looks for the form it cuts a name to, never for the name as written: a folder
        // under the long name is none of the name's.
        RulesCase{"TheLongFolderBesideTheCutOne", {"C:/WILDCAT3/ALLUSERS.DAT", "C:/WILDCAT30/ALLUSERS.DAT"},
                  "C:/WILDCAT3", {{'C', "C:/"}}, "C:\\WILDCAT30\\ALLUSERS.DAT", "C:/WILDCAT3/ALLUSERS.DAT",
                  {"C:/WILDCAT3/ALLUSERS.DAT"}, 0},
        RulesCase{"AFolderLongerThan8", {"D:/c/WILDCAT30/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"}, "D:/c/WC30",
                  {}, "C:\\WILDCAT30\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found},
        RulesCase{"AnExtensionLongerThan3", {"D:/c/WC30.DATA/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"},
                  "D:/c/WC30", {}, "C:\\WC30.DATA\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found},
        RulesCase{"AnExtensionCutTo3", {"D:/c/WC30.DAT/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"}, "D:/c/WC30",
                  {}, "C:\\WC30.DATA\\ALLUSERS.DAT", "D:/c/WC30.DAT/ALLUSERS.DAT", {"D:/c/WC30.DAT/ALLUSERS.DAT"}, 0},
        RulesCase{"AnInnerSpace", {"D:/c/WC 30/ALLUSERS.DAT", "D:/c/BBS/MAKEWILD.DAT"}, "D:/c/BBS",
                  {{'C', "D:/c"}}, "C:\\WC 30\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found},
        RulesCase{"AnInnerSpaceDropped", {"D:/c/USR/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"}, "D:/c/WC30",
                  {{'C', "D:/c"}}, "C:\\U SR\\ALLUSERS.DAT", "D:/c/USR/ALLUSERS.DAT", {"D:/c/USR/ALLUSERS.DAT"}, 0},

        // No folder is guessed for a drive the current folder is not on: a copy at the same
        // path on the current drive (a backup made in the BBS folder) is not taken for it.
        RulesCase{"AnotherDriveWithACopyOnTheCurrentOne", {"D:/c/WC30/ALLUSERS.DAT"}, "D:/c/WC30", {},
                  "D:\\WC30\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found, {}, 'D'},
        RulesCase{"AnotherDriveRelative", {"D:/c/WC30/DATA/ALLUSERS.DAT"}, "D:/c/WC30", {},
                  "E:DATA\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found, {}, 'E'},
        RulesCase{"TheCurrentDriveMappedAndCUnmapped", {"D:/dos/c/WC30/ALLUSERS.DAT", "D:/dos/d/WC30/MAKEWILD.DAT"},
                  "D:/dos/d/WC30", {{'D', "D:/dos/d"}}, "C:\\WC30\\ALLUSERS.DAT", "", {}, 0, {},
                  dos_err::path_not_found, {}, 'C'},
        RulesCase{"TheCurrentDriveMappedAndNamed", {"D:/dos/d/WC30/ALLUSERS.DAT"}, "D:/dos/d/WC30",
                  {{'D', "D:/dos/d"}}, "\\WC30\\ALLUSERS.DAT", "D:/dos/d/WC30/ALLUSERS.DAT",
                  {"D:/dos/d/WC30/ALLUSERS.DAT"}, 0},
        // The name's drive decides, not the current one.
        RulesCase{"TwoMappedDrives", {"D:/dos/c/WC30/ALLUSERS.DAT", "D:/dos/d/WC30/ALLUSERS.DAT"},
                  "D:/dos/d/WC30", {{'C', "D:/dos/c"}, {'D', "D:/dos/d"}}, "C:\\WC30\\ALLUSERS.DAT",
                  "D:/dos/c/WC30/ALLUSERS.DAT", {"D:/dos/c/WC30/ALLUSERS.DAT", "D:/dos/d/WC30/ALLUSERS.DAT"}, 'C'},
        // C: mapped elsewhere: the current folder's drive is not known, and no lettered
        // name's folder is guessed; a name without a letter is on the current drive.
        RulesCase{"CMappedElsewhere", {"D:/bbs/WC30/ALLUSERS.DAT", "D:/dos/c/X"}, "D:/bbs/WC30",
                  {{'C', "D:/dos/c"}}, "D:\\WC30\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found, {}, 'D'},
        RulesCase{"CMappedElsewhereNoLetter", {"D:/bbs/WC30/ALLUSERS.DAT", "D:/dos/c/X"}, "D:/bbs/WC30",
                  {{'C', "D:/dos/c"}}, "\\WC30\\ALLUSERS.DAT", "D:/bbs/WC30/ALLUSERS.DAT",
                  {"D:/bbs/WC30/ALLUSERS.DAT"}, 0},
        // The last letter is a drive like any other.
        RulesCase{"DriveZMapped", {"D:/z/WC30/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"}, "D:/c/WC30",
                  {{'Z', "D:/z"}}, "z:\\WC30\\ALLUSERS.DAT", "D:/z/WC30/ALLUSERS.DAT", {"D:/z/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"DriveZUnmapped", {"D:/c/WC30/ALLUSERS.DAT"}, "D:/c/WC30", {}, "Z:\\WC30\\ALLUSERS.DAT", "",
                  {}, 0, {}, dos_err::path_not_found, {}, 'Z'},
        RulesCase{"TheCurrentDriveIsZ", {"D:/z/WC30/ALLUSERS.DAT", "D:/z/WC30/WC30/ALLUSERS.DAT"}, "D:/z/WC30",
                  {{'Z', "D:/z"}}, "Z:\\WC30\\ALLUSERS.DAT", "D:/z/WC30/ALLUSERS.DAT",
                  {"D:/z/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"NotFound", {"D:/bbs/WC30/MAKEWILD.DAT"}, "D:/bbs", {}, "C:\\WC30\\ALLUSERS.DAT", "", {}, 0},

        // A copy of the BBS folder, whose user file lies in a folder of its own: the guess
        // finds the live file, the trailing part DATA\ALLUSERS.DAT the copy's.
        RulesCase{"PracticeCopyBesideTheLiveFolder", {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"},
                  "D:/c/WC30-TRY", {}, "C:\\WC30\\DATA\\ALLUSERS.DAT", live,
                  {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"}, 'C'},
        RulesCase{"PracticeCopyInsideTheLiveFolder", {live, "D:/c/WC30/TRY/DATA/ALLUSERS.DAT"},
                  "D:/c/WC30/TRY", {}, "C:\\WC30\\DATA\\ALLUSERS.DAT", live,
                  {live, "D:/c/WC30/TRY/DATA/ALLUSERS.DAT"}, 'C'},
        RulesCase{"PracticeCopyOnADeeperPath",
                  {"D:/c/BBS/WC30/DATA/ALLUSERS.DAT", "D:/c/BBS/WC30-TRY/DATA/allusers.dat"},
                  "D:/c/BBS/WC30-TRY", {}, "C:\\BBS\\WC30\\DATA\\ALLUSERS.DAT",
                  "D:/c/BBS/WC30/DATA/ALLUSERS.DAT",
                  {"D:/c/BBS/WC30/DATA/ALLUSERS.DAT", "D:/c/BBS/WC30-TRY/DATA/allusers.dat"}, 'C'},
        // The layouts that have no rival: run from the live BBS folder, with the user
        // folder inside it or beside it.
        RulesCase{"UserFolderInsideTheBbsFolder", {live, "D:/c/WC30/MAKEWILD.DAT"}, "D:/c/WC30", {},
                  "C:\\WC30\\DATA\\ALLUSERS.DAT", live, {live}, 0},
        RulesCase{"UserFolderBesideTheBbsFolder", {"D:/c/WCDATA/ALLUSERS.DAT", "D:/c/WC30/MAKEWILD.DAT"},
                  "D:/c/WC30", {}, "C:\\WCDATA\\ALLUSERS.DAT", "D:/c/WCDATA/ALLUSERS.DAT",
                  {"D:/c/WCDATA/ALLUSERS.DAT"}, 0},
        // Files are told apart by what they are: a link to the live file is no rival.
        RulesCase{"ALinkToTheLiveFileIsNoRival", {live}, "D:/c/WC30-TRY", {},
                  "C:\\WC30\\DATA\\ALLUSERS.DAT", live, {live}, 0,
                  {{"D:/c/WC30-TRY/DATA/ALLUSERS.DAT", live}}},
        // The live drive mapped, run in a practice copy: the mapping decides, but the
        // shortest trailing part below the current folder is another file.
        RulesCase{"PracticeCopyWithTheLiveDriveMapped", {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"},
                  "D:/c/WC30-TRY", {{'C', "D:/c"}}, "C:\\WC30\\DATA\\ALLUSERS.DAT", live,
                  {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"}, 'C'},
        // A user file at the drive's root: its trailing part is its file name alone.
        RulesCase{"PracticeCopyOfTheDriveWithARootUserFile", {"D:/c/ALLUSERS.DAT", "D:/c-try/ALLUSERS.DAT"},
                  "D:/c-try", {{'C', "D:/c"}}, "C:\\ALLUSERS.DAT", "D:/c/ALLUSERS.DAT",
                  {"D:/c/ALLUSERS.DAT", "D:/c-try/ALLUSERS.DAT"}, 'C'},
        // Only the shortest part counts: here it is the mapped file itself.
        RulesCase{"MappedDriveFromTheUserFolder", {live, "D:/c/WC30/DATA/DATA/ALLUSERS.DAT"},
                  "D:/c/WC30/DATA", {{'C', "D:/c"}}, "C:\\WC30\\DATA\\ALLUSERS.DAT", live, {live}, 0},

        // `..` by the text, clamped at the root; the guess is made for the name it gives.
        RulesCase{"DotDotAtTheRootStaysThere", {"D:/dos/c/WC30/ALLUSERS.DAT"}, "D:/dos/c/WC30", {},
                  "C:\\..\\WC30\\ALLUSERS.DAT", "D:/dos/c/WC30/ALLUSERS.DAT",
                  {"D:/dos/c/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"DotDotOverAFolderThatIsNotThere", {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"},
                  "D:/c/WC30-TRY", {}, "C:\\NOPE\\..\\WC30\\.\\DATA\\ALLUSERS.DAT", live,
                  {live, "D:/c/WC30-TRY/DATA/ALLUSERS.DAT"}, 'C'},
        RulesCase{"DotDotNeverAboveAMappedRoot", {"D:/dos/WC30/ALLUSERS.DAT", "D:/dos/c/WC30/ALLUSERS.DAT"},
                  "D:/dos/c/WC30", {{'C', "D:/dos/c"}}, "C:\\..\\..\\WC30\\ALLUSERS.DAT",
                  "D:/dos/c/WC30/ALLUSERS.DAT", {"D:/dos/c/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"RelativeDotDotStopsAtTheMappedRoot", {"D:/dos/ALLUSERS.DAT", "D:/dos/c/ALLUSERS.DAT", "D:/dos/c/WC30/MAKEWILD.DAT"},
                  "D:/dos/c/WC30", {{'C', "D:/dos/c"}}, "..\\..\\..\\ALLUSERS.DAT",
                  "D:/dos/c/ALLUSERS.DAT", {"D:/dos/c/ALLUSERS.DAT"}, 0},

        // A component whose one dot ends it has an empty extension, as DOS takes it.
        RulesCase{"TrailingDotOfAFolder", {"D:/dos/c/WC30/ALLUSERS.DAT"}, "D:/dos/c/WC30", {},
                  "C:\\WC30.\\ALLUSERS.DAT", "D:/dos/c/WC30/ALLUSERS.DAT",
                  {"D:/dos/c/WC30/ALLUSERS.DAT"}, 0},
        RulesCase{"TrailingDotOfALongFolder", {"C:/WILDCAT3/ALLUSERS.DAT"}, "C:/WILDCAT3", {{'C', "C:/"}},
                  "C:\\WILDCAT30.\\ALLUSERS.DAT", "C:/WILDCAT3/ALLUSERS.DAT", {"C:/WILDCAT3/ALLUSERS.DAT"}, 0},
        RulesCase{"TwoTrailingDotsAreNoDosName", {"D:/dos/c/WC30/ALLUSERS.DAT"}, "D:/dos/c/WC30", {},
                  "C:\\WC30..\\ALLUSERS.DAT", "", {}, 0, {}, dos_err::path_not_found},
        RulesCase{"ADotAfterTheExtensionIsNoDosName", {"D:/dos/c/WC30/ALLUSERS.DAT"}, "D:/dos/c/WC30", {},
                  "C:\\WC30\\ALLUSERS.DAT.", "", {}, 0},

        // Letter-case twins without the exact name: DOS could mean either, so neither is
        // taken, and both are the name's candidates.
        RulesCase{"TwinsWithoutTheExactName", {"D:/bbs/makewild.dat", "D:/bbs/MakeWild.dat"}, "D:/bbs",
                  {}, "MAKEWILD.DAT", "", {"D:/bbs/MakeWild.dat", "D:/bbs/makewild.dat"}, 0, {},
                  dos_err::file_not_found, {"D:/bbs/MakeWild.dat", "D:/bbs/makewild.dat"}},
        RulesCase{"TheExactNameAmongTwins", {"D:/bbs/makewild.dat", "D:/bbs/MakeWild.dat", "D:/bbs/MAKEWILD.DAT"},
                  "D:/bbs", {}, "MAKEWILD.DAT", "D:/bbs/MAKEWILD.DAT",
                  {"D:/bbs/MAKEWILD.DAT", "D:/bbs/MakeWild.dat", "D:/bbs/makewild.dat"}, 0},
        RulesCase{"FolderTwins", {"D:/c/wc30/ALLUSERS.DAT", "D:/c/Wc30/ALLUSERS.DAT"}, "D:/c",
                  {{'C', "D:/c"}}, "C:\\WC30\\ALLUSERS.DAT", "",
                  {"D:/c/Wc30/ALLUSERS.DAT", "D:/c/wc30/ALLUSERS.DAT"}, 0, {},
                  dos_err::path_not_found, {"D:/c/Wc30", "D:/c/wc30"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A search for a name without wildcards finds what a resolve takes: none of two twins.
TEST(DosNameRules, ASearchFindsNoneOfTwoTwins) {
    auto tree = std::make_unique<fakes::MemoryDirectory>();
    tree->add_file("/srv/bbs/makewild.dat");
    tree->add_file("/srv/bbs/MakeWild.dat");
    tree->add_file("/srv/bbs/seclevel.dat");
    DosNameRules rules("/srv/bbs", {}, std::move(tree));
    std::vector<std::string> twins;
    EXPECT_TRUE(rules.matching_names("/srv/bbs", "MAKEWILD.DAT", &twins).empty());
    EXPECT_EQ(twins, (std::vector<std::string>{"/srv/bbs/MakeWild.dat", "/srv/bbs/makewild.dat"}));
    EXPECT_EQ(rules.matching_names("/srv/bbs", "SECLEVEL.DAT"), std::vector<std::string>{"seclevel.dat"});
    EXPECT_EQ(rules.matching_names("/srv/bbs", "*.DAT").size(), 3u) << "a pattern matches every one";
}

TEST(DosNameRules, SearchOnlyDirectoryLetsTheExactNameThrough) {
    auto tree = std::make_unique<fakes::MemoryDirectory>();
    tree->add_file("/srv/c/WC30/ALLUSERS.DAT");
    tree->search_only("/srv/c/WC30");
    DosNameRules rules("/srv/c/WC30", {}, std::move(tree));
    EXPECT_EQ(rules.resolve("ALLUSERS.DAT").path, "/srv/c/WC30/ALLUSERS.DAT");
    EXPECT_EQ(rules.resolve("allusers.dat").error, dos_err::file_not_found);
    EXPECT_EQ(rules.matching_names("/srv/c/WC30", "ALLUSERS.DAT"), std::vector<std::string>{"ALLUSERS.DAT"});
    EXPECT_TRUE(rules.matching_names("/srv/c/WC30", "*.DAT").empty());
}

}  // namespace
}  // namespace relevel
