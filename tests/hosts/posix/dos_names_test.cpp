#include "hosts/posix/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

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

// The forms DOSBox gave these names: it found the folder of the form, and no other.
TEST(DosForm, DropsSpacesAndCutsTo8Dot3AsDos) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"WILDCAT30", "WILDCAT3"},
        {"ALLUSERS.DATX", "ALLUSERS.DAT"},
        {"ALLUSERSXY.DATXY", "ALLUSERS.DAT"},
        {"DIRNAMEVERYLONG.EXTENSION", "DIRNAMEV.EXT"},
        {"WC30.DATA", "WC30.DAT"},
        {"WC 30", "WC30"},
        {" USR", "USR"},
        {"WILDCAT 30", "WILDCAT3"},  // the spaces go first, then the cut
        {"U.S R", "U.SR"},
        {"WILDCAT3", "WILDCAT3"},
        {"ALLUSERS.DAT", "ALLUSERS.DAT"},
        {"X.Y.Z", std::nullopt},  // two dots: DOS finds nothing by such a name
        {"  ", std::nullopt},
        {"..", ".."},
    };
    for (const auto& [component, form] : cases) EXPECT_EQ(dos_form(component), form) << component;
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

TEST_F(DosNamesTest, ExactCaseWinsAndTwinsWithoutItAreNotFound) {
    file("bbs/ALLUSERS.DAT");
    file("bbs/allusers.dat");
    file("bbs/AllUsers.dat");
    file("bbs/SECLEVEL.DAT");
    DosNames n = names("bbs");
    EXPECT_EQ(n.resolve("allusers.dat").path, at("bbs/allusers.dat"));
    EXPECT_EQ(n.resolve("AllUsers.dat").path, at("bbs/AllUsers.dat"));
    EXPECT_EQ(n.resolve("ALLUSERS.DAT").path, at("bbs/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("SecLevel.Dat").path, at("bbs/SECLEVEL.DAT")) << "one other case";
    // No exact match: DOS could mean any of the three.
    const Resolved twins = n.resolve("Allusers.Dat");
    EXPECT_EQ(twins.error, dos_err::file_not_found);
    EXPECT_EQ(twins.twins, (std::vector<std::string>{at("bbs/ALLUSERS.DAT"), at("bbs/AllUsers.dat"),
                                                     at("bbs/allusers.dat")}));
}

TEST_F(DosNamesTest, TriesTheNextCaseVariantOfADirectory) {
    dir("bbs/DATA");
    file("bbs/data/ALLUSERS.DAT");
    EXPECT_EQ(names("bbs").resolve("DATA\\AllUsers.Dat").path, at("bbs/data/ALLUSERS.DAT"));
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
    EXPECT_EQ(n.resolve("\\WC\\DATA\\ALLUSERS.DAT").path, at("dos/c/wc/data/ALLUSERS.DAT"));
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
    DosNames az = names("c/WC30", {{"RELEVEL_DRIVE_A", at("d")}, {"RELEVEL_DRIVE_Z", at("d")}});
    EXPECT_EQ(az.resolve("Z:\\BBS\\DATA\\ALLUSERS.DAT").path, at("d/BBS/DATA/ALLUSERS.DAT"));
    EXPECT_EQ(az.resolve("a:\\BBS\\DATA\\ALLUSERS.DAT").path, at("d/BBS/DATA/ALLUSERS.DAT"));
    EXPECT_EQ(az.unmapped_drive("Y:\\BBS\\DATA\\ALLUSERS.DAT"), 'Y');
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
        // A folder no ancestor holds, up to the host's root (a /tmp/wc of another program
        // would be found).
        {"C:\\NOWC7Q3\\ALLUSERS.DAT", dos_err::path_not_found},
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

TEST_F(DosNamesTest, LongComponentsFindTheFolderDosCutThemTo) {
    file("c/wildcat3/ALLUSERS.DAT");
    DosNames n = names("c/wildcat3");
    EXPECT_EQ(n.resolve("C:\\WILDCAT30\\ALLUSERS.DAT").path, at("c/wildcat3/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("C:\\WILDCAT30\\ALLUSERS.DATX").path, at("c/wildcat3/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("\\WILDCAT30\\ALLUSERS1.DAT").path, at("c/wildcat3/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("\\WILDCAT30\\ALLUSER1.DAT").error, dos_err::file_not_found);
}

// Every file a name could mean: layouts where the drive root is guessed with a rival, or
// a component has two spellings or two letter cases, and the ordinary ones that have none.
TEST_F(DosNamesTest, CandidatesOfEveryPlaceTheNameCouldLead) {
    struct Case {
        const char* name;
        std::vector<std::string> files;   // below the temporary directory
        std::string cwd;
        std::string dos_name;
        std::map<std::string, std::string> env;  // relative roots are taken from the root
        std::vector<std::string> candidates;
        char drive;
    };
    const Case cases[] = {
        {"BbsFolderHoldsTheUserFile", {"c/WC30/ALLUSERS.DAT"}, "c/WC30", "C:\\WC30\\ALLUSERS.DAT",
         {}, {"c/WC30/ALLUSERS.DAT"}, 'C'},
        {"BackupInsideTheBbsFolder", {"c/WC30/ALLUSERS.DAT", "c/WC30/WC30/ALLUSERS.DAT"}, "c/WC30",
         "C:\\WC30\\ALLUSERS.DAT", {}, {"c/WC30/WC30/ALLUSERS.DAT", "c/WC30/ALLUSERS.DAT"}, 'C'},
        {"PracticeCopy", {"c/WC30/ALLUSERS.DAT", "c/WC30-TRY/allusers.dat"}, "c/WC30-TRY",
         "C:\\WC30\\ALLUSERS.DAT", {}, {"c/WC30/ALLUSERS.DAT", "c/WC30-TRY/allusers.dat"}, 'C'},
        {"DriveRootWithAStray", {"c/ALLUSERS.DAT", "c/WC30/ALLUSERS.DAT"}, "c/WC30",
         "\\ALLUSERS.DAT", {}, {"c/WC30/ALLUSERS.DAT", "c/ALLUSERS.DAT"}, 'C'},
        {"SettingDecides", {"c/WC30/ALLUSERS.DAT", "c/WC30/WC30/ALLUSERS.DAT"}, "c/WC30",
         "C:\\WC30\\ALLUSERS.DAT", {{"RELEVEL_DRIVE_C", "c"}}, {"c/WC30/ALLUSERS.DAT"}, 'C'},
        {"RelativeNameIsNoGuess", {"bbs/DATA/ALLUSERS.DAT", "bbs/ALLUSERS.DAT"}, "bbs",
         "DATA\\ALLUSERS.DAT", {}, {"bbs/DATA/ALLUSERS.DAT"}, 'C'},
        {"TheLongNameIsNoSpelling", {"d/WILDCAT3/ALLUSERS.DAT", "d/WILDCAT30/ALLUSERS.DAT"}, "d/WILDCAT3",
         "D:\\WILDCAT30\\ALLUSERS.DAT", {{"RELEVEL_DRIVE_D", "d"}}, {"d/WILDCAT3/ALLUSERS.DAT"}, 0},
        {"TwoLetterCasesOfTheFile", {"c/WC30/allusers.dat", "c/WC30/ALLUSERS.DAT"}, "c/WC30",
         "C:\\WC30\\ALLUSERS.DAT", {{"RELEVEL_DRIVE_C", "c"}},
         {"c/WC30/ALLUSERS.DAT", "c/WC30/allusers.dat"}, 0},
        {"TwoLetterCasesOfTheFolder", {"c/WC30/ALLUSERS.DAT", "c/wc30/ALLUSERS.DAT"}, "c/WC30",
         "C:\\WC30\\ALLUSERS.DAT", {}, {"c/WC30/ALLUSERS.DAT", "c/wc30/ALLUSERS.DAT"}, 0},
        {"Nowhere", {"c/WC30/MAKEWILD.DAT"}, "c/WC30", "C:\\WC30\\ALLUSERS.DAT", {}, {}, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : c.files) file(std::string(c.name) + "/" + f);
        std::map<std::string, std::string> env;
        for (const auto& [k, v] : c.env) env[k] = at(std::string(c.name) + "/" + v);
        DosNames n = names(std::string(c.name) + "/" + c.cwd, env);
        DosNameRules::Candidates found = n.candidates(c.dos_name);
        std::vector<std::string> want;
        for (const std::string& p : c.candidates) want.push_back(at(std::string(c.name) + "/" + p));
        EXPECT_EQ(found.paths, want);
        if (want.size() > 1) {
            EXPECT_EQ(found.drive_settles ? found.drive : 0, c.drive);
        }
        // The file a name resolves to is always the first candidate.
        Resolved r = n.resolve(c.dos_name);
        EXPECT_EQ(r.path, want.empty() ? std::string() : want.front());
    }
}

// A directory that lets a search through but refuses to be listed.
class SearchOnly final : public DirectoryAccess {
public:
    explicit SearchOnly(std::set<std::string> dirs) : search_only_(std::move(dirs)) {}
    std::optional<std::vector<std::string>> list(const std::string& dir) const override {
        if (search_only_.count(dir)) return std::nullopt;
        return posix_.list(dir);
    }
    Kind kind(const std::string& path) const override { return posix_.kind(path); }
    std::optional<Identity> identity(const std::string& path) const override {
        return posix_.identity(path);
    }
    std::optional<std::string> real_path(const std::string& path) const override {
        return posix_.real_path(path);
    }

private:
    std::set<std::string> search_only_;
    PosixDirectory posix_;
};

TEST_F(DosNamesTest, SearchOnlyDirectoriesLetTheExactNameThrough) {
    file("c/WC30/ALLUSERS.DAT");
    file("c/WC30/USERS.DAT");
    DosNameRules n(at("c/WC30"), {}, std::make_unique<SearchOnly>(std::set<std::string>{at("c"), at("c/WC30")}));
    EXPECT_EQ(n.resolve("C:\\WC30\\ALLUSERS.DAT").path, at("c/WC30/ALLUSERS.DAT"));
    EXPECT_EQ(n.resolve("C:\\wc30\\ALLUSERS.DAT").error, dos_err::path_not_found)
        << "another letter case cannot be found without a listing";
    EXPECT_EQ(n.matching_names(at("c/WC30"), "ALLUSERS.DAT"), std::vector<std::string>{"ALLUSERS.DAT"});
    EXPECT_TRUE(n.matching_names(at("c/WC30"), "*.DAT").empty());
    EXPECT_EQ(n.candidates("C:\\WC30\\ALLUSERS.DAT").paths,
              std::vector<std::string>{at("c/WC30/ALLUSERS.DAT")});
}

TEST_F(DosNamesTest, DotDotNeverLeavesAMappedRoot) {
    file("outside.dat");
    dir("c");
    DosNames n = names("c", {{"RELEVEL_DRIVE_C", at("c")}});
    // Clamped at the root, as DOS does: the name is looked for there.
    EXPECT_EQ(n.resolve("C:\\..\\OUTSIDE.DAT").error, dos_err::file_not_found);
    EXPECT_EQ(n.resolve("..\\OUTSIDE.DAT").error, dos_err::file_not_found);
}

}  // namespace
}  // namespace relevel
