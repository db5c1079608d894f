#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fakes/temp_dir.h"
#include "platform/dos_services.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;

// A temporary directory tree, removed again at the end of the test.
class TempTree : public ::testing::Test {
protected:
    std::string at(const std::string& rel) const { return root_ + "/" + rel; }
    void file(const std::string& rel) {
        fs::create_directories(fs::path(at(rel)).parent_path());
        std::ofstream(at(rel)) << rel;
    }
    void dir(const std::string& rel) { fs::create_directories(at(rel)); }

    DosNames names(const std::string& cwd_rel,
                   std::map<std::string, std::string> env = {}) const {
        return DosNames(cwd_rel.empty() ? root_ : at(cwd_rel),
                        [env](const std::string& name) -> std::optional<std::string> {
                            auto it = env.find(name);
                            if (it == env.end()) return std::nullopt;
                            return it->second;
                        });
    }

    fakes::TempDir temp_{"dosnames"};
    std::string root_ = temp_.path().string();
};

TEST(ParseDosName, SplitsDriveRootAndComponents) {
    struct Case {
        std::string_view name;
        char drive;
        bool rooted;
        std::vector<std::string> components;
    };
    const Case cases[] = {
        {"C:\\WC30\\ALLUSERS.DAT", 'C', true, {"WC30", "ALLUSERS.DAT"}},
        {"\\WC\\ALLUSERS.DAT", 0, true, {"WC", "ALLUSERS.DAT"}},
        {"DATA/ALLUSERS.DAT", 0, false, {"DATA", "ALLUSERS.DAT"}},
        {"d:NAME", 'D', false, {"NAME"}},
        {"C:\\WC30\\\\", 'C', true, {"WC30"}},
        {std::string_view("MAKEWILD.DAT\0XX", 15), 0, false, {"MAKEWILD.DAT"}},
        {std::string_view("\0", 1), 0, false, {}},
    };
    for (const Case& c : cases) {
        DosName parsed = parse_dos_name(c.name);
        EXPECT_EQ(parsed.drive, c.drive) << c.name;
        EXPECT_EQ(parsed.rooted, c.rooted) << c.name;
        EXPECT_EQ(parsed.components, c.components) << c.name;
    }
}

TEST(DosWildcardMatch, FollowsDosRules) {
    struct Case {
        std::string_view pattern, name;
        bool match;
    };
    const Case cases[] = {
        {"ALLUSERS.DAT", "allusers.dat", true},
        {"ALLUSERS.DAT", "ALLUSERS.DA", false},
        {"*.DAT", "seclevel.dat", true},
        {"*.DAT", "SECLEVEL", false},
        {"*", "README", true},
        {"*", "README.TXT", false},  // no dot in the pattern: no extension in the name
        {"*.*", "README", true},
        {"*.*", ".profile", true},
        {"A?.DAT", "AB.DAT", true},
        {"A?.DAT", "A.DAT", true},  // ? also matches the padding at the end of a part
        {"A?.DAT", "ABC.DAT", false},
        {"?B.DAT", "B.DAT", false},
        {"ARCHIVE.TAR.GZ", "archive.tar.gz", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

using DosNamesTest = TempTree;

TEST_F(DosNamesTest, ExactCaseWinsThenByteOrder) {
    file("bbs/ALLUSERS.DAT");
    file("bbs/allusers.dat");
    file("bbs/AllUsers.dat");
    DosNames n = names("bbs");
    EXPECT_EQ(n.resolve("allusers.dat").path, at("bbs/allusers.dat"));
    EXPECT_EQ(n.resolve("AllUsers.dat").path, at("bbs/AllUsers.dat"));
    // No exact match: byte order puts upper case first.
    EXPECT_EQ(n.resolve("Allusers.Dat").path, at("bbs/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("ALLUSERS.DAT").path, at("bbs/ALLUSERS.DAT"));
}

TEST_F(DosNamesTest, TriesTheNextCaseVariantOfADirectory) {
    dir("bbs/DATA");
    file("bbs/data/ALLUSERS.DAT");
    EXPECT_EQ(names("bbs").resolve("Data\\AllUsers.Dat").path, at("bbs/data/ALLUSERS.DAT"));
}

TEST_F(DosNamesTest, RelativeAndDotComponents) {
    file("bbs/MAKEWILD.DAT");
    file("bbs/data/users/ALLUSERS.DAT");
    DosNames n = names("bbs/data");
    EXPECT_EQ(n.resolve("USERS\\ALLUSERS.DAT").path, at("bbs/data/users/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve(".\\USERS/./ALLUSERS.DAT").path, at("bbs/data/users/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("..\\makewild.dat").path, at("bbs/MAKEWILD.DAT"));
    // An unmapped drive with a relative name: the current directory.
    EXPECT_EQ(n.resolve("C:USERS\\ALLUSERS.DAT").path, at("bbs/data/users/ALLUSERS.DAT"));
}

TEST_F(DosNamesTest, AncestorSearchFindsTheNearestRootThatHoldsTheName) {
    file("dos/c/WC30/ALLUSERS.DAT");
    file("dos/WC30/ALLUSERS.DAT");  // further up: not taken
    file("dos/c/wc/data/ALLUSERS.DAT");
    DosNames n = names("dos/c/WC30");
    EXPECT_EQ(n.resolve("C:\\WC30\\ALLUSERS.DAT").path, at("dos/c/WC30/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("\\wc30\\allusers.dat").path, at("dos/c/WC30/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("D:\\WC\\DATA\\ALLUSERS.DAT").path, at("dos/c/wc/data/ALLUSERS.DAT"));
}

TEST_F(DosNamesTest, MappedDrivesResolveUnderTheirRoot) {
    file("c/WC30/MAKEWILD.DAT");
    file("c/WC30/ALLUSERS.DAT");
    file("d/BBS/DATA/ALLUSERS.DAT");
    file("WC30/ALLUSERS.DAT");  // would be found by the ancestor search
    DosNames n = names("c/WC30", {{"RELEVEL_DRIVE_C", at("c")}, {"RELEVEL_DRIVE_D", at("d") + "/"}});
    EXPECT_EQ(n.current_drive(), 'C');
    EXPECT_EQ(n.resolve("d:\\bbs\\data\\allusers.dat").path, at("d/BBS/DATA/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("\\WC30\\ALLUSERS.DAT").path, at("c/WC30/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("C:MAKEWILD.DAT").path, at("c/WC30/MAKEWILD.DAT"));
    // A relative name on a mapped drive that is not the current one starts at its root.
    EXPECT_EQ(n.resolve("D:BBS\\DATA\\ALLUSERS.DAT").path, at("d/BBS/DATA/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("D:\\WC30\\ALLUSERS.DAT").error, dos_err::path_not_found);
}

TEST_F(DosNamesTest, UnresolvedNamesGiveFileOrPathNotFound) {
    file("dos/c/WC30/MAKEWILD.DAT");
    DosNames n = names("dos/c/WC30", {{"RELEVEL_DRIVE_E", at("dos/e")}});
    struct Case {
        std::string_view name;
        uint16_t error;
    };
    const Case cases[] = {
        {"ALLUSERS.DAT", dos_err::file_not_found},
        {"C:\\WC30\\ALLUSERS.DAT", dos_err::file_not_found},
        {"C:\\WC\\ALLUSERS.DAT", dos_err::path_not_found},
        {"MAKEWILD.DAT\\X", dos_err::path_not_found},  // a file is no directory
        {"1:\\WC30\\MAKEWILD.DAT", dos_err::path_not_found},
        {"E:\\MAKEWILD.DAT", dos_err::path_not_found},  // mapped root is missing
        {std::string_view("\0", 1), dos_err::file_not_found},
    };
    for (const Case& c : cases) {
        Resolved r = n.resolve(c.name);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_TRUE(r.path.empty()) << c.name;
    }
}

TEST_F(DosNamesTest, DotDotNeverLeavesAMappedRoot) {
    file("outside.dat");
    dir("c");
    DosNames n = names("c", {{"RELEVEL_DRIVE_C", at("c")}});
    EXPECT_EQ(n.resolve("C:\\..\\OUTSIDE.DAT").error, dos_err::path_not_found);
    EXPECT_EQ(n.resolve("..\\OUTSIDE.DAT").error, dos_err::path_not_found);
}

}  // namespace
}  // namespace relevel
