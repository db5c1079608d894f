// The DOS-name rules over a tree in memory, with the drive-letter roots a Windows host
// has: what a name resolves to, the rivals of a guessed root and of two 8.3 spellings.
#include "hosted_dos/dos_name_rules.h"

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
};

class DosNameRulesOnDriveRoots : public ::testing::TestWithParam<RulesCase> {};

TEST_P(DosNameRulesOnDriveRoots, ResolveAndRivals) {
    const RulesCase& c = GetParam();
    auto tree = std::make_unique<fakes::MemoryDirectory>();
    for (const std::string& f : c.files) tree->add_file(f);
    DosNameRules rules(c.cwd, c.drives, std::move(tree));
    Resolved r = rules.resolve(c.dos_name);
    EXPECT_EQ(r.path, c.resolved);
    EXPECT_EQ(r.error, c.resolved.empty() ? dos_err::file_not_found : 0);
    DosNameRules::Candidates found = rules.candidates(c.dos_name);
    EXPECT_EQ(found.paths, c.candidates);
    if (found.paths.size() > 1) {
        EXPECT_EQ(found.drive, c.drive);
    }
}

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
        RulesCase{"TwoSpellings", {"C:/WILDCAT3/ALLUSERS.DAT", "C:/WILDCAT30/ALLUSERS.DAT"}, "C:/WILDCAT3",
                  {{'C', "C:/"}}, "C:\\WILDCAT30\\ALLUSERS.DAT", "C:/WILDCAT30/ALLUSERS.DAT",
                  {"C:/WILDCAT30/ALLUSERS.DAT", "C:/WILDCAT3/ALLUSERS.DAT"}, 0},
        RulesCase{"NotFound", {"D:/bbs/WC30/MAKEWILD.DAT"}, "D:/bbs", {}, "C:\\WC30\\ALLUSERS.DAT", "", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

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
