// The file layer and the queries over the host's DOS services in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "doslayer/dos_queries.h"
#include "doslayer/file_layer.h"
#include "hosts/posix/posix_dos.h"

namespace relevel {
namespace {

namespace fs = std::filesystem;

std::string z(const std::string& name) { return name + std::string(1, '\0'); }

class HostFilesTest : public ::testing::Test {
protected:
    HostFilesTest() {
        fs::create_directories(root / "wc");
        put("MakeWild.dat", std::string(100, 'm'));
        put("seclevel.dat", "levels");
        put(".hidden.dat", "h");
        put("wc/ALLUSERS.DAT", std::string(1000, 'u'));
    }
    ~HostFilesTest() override { fs::remove_all(root); }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    uint16_t count(const std::string& name) {
        uint16_t n = 999;
        count_matching_files(layer, z(name), n);
        return n;
    }

    static fs::path fresh_directory() {
        fs::path p = fs::temp_directory_path() /
                     ("relevel_doslayer_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }

    fs::path root = fresh_directory();
    PosixDos dos{DosNames(root.string(),
                          [](const std::string&) { return std::optional<std::string>(); })};
    FileLayer layer{dos};
};

TEST_F(HostFilesTest, CountsNamesWithoutRegardToCaseWithWildcardsAndDirectories) {
    struct Case {
        std::string name;
        uint16_t count;
    };
    for (const Case& c : std::vector<Case>{{"MAKEWILD.DAT", 1},
                                           {"makewild.dat", 1},
                                           {"SECLEVEL.DAT", 1},
                                           {".HIDDEN.DAT", 0},  // two dots: no DOS name
                                           {"WC", 1},
                                           {"wc\\allusers.dat", 1},
                                           {"WC/ALLUSERS.DAT", 1},
                                           {"NOWHERE\\ALLUSERS.DAT", 0},
                                           {"ALLUSERS.DAT", 0},
                                           {"*.DAT", 3},
                                           {"WC\\*.*", 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count(c.name), c.count);
    }
}

TEST_F(HostFilesTest, OpenReadShortAtTheEndAndClose) {
    uint16_t handle = 0, ecode = 77;
    file_open(layer, file_action::open_existing, z("wc\\allusers.dat"), 2, handle, ecode);
    ASSERT_EQ(ecode, 0);
    ASSERT_GE(handle, 5);

    uint32_t size = 0;
    file_size_rewind(layer, handle, size, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(size, 1000u);

    std::vector<uint8_t> buffer(592);
    uint16_t n = 592;
    file_transfer(layer, handle, file_action::read, 0, buffer.data(), n, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(n, 592);
    n = 592;
    file_transfer(layer, handle, file_action::read, 0, buffer.data(), n, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(n, 1000 - 592);
    n = 592;
    file_transfer(layer, handle, file_action::read, 0, buffer.data(), n, ecode);
    EXPECT_EQ(ecode, 0);
    EXPECT_EQ(n, 0);

    uint8_t text[2] = {'N', 'W'};
    n = 2;
    file_transfer(layer, handle, file_action::write, 124, text, n, ecode);
    EXPECT_EQ(ecode, 0);

    file_open(layer, file_action::close, std::string(), 0, handle, ecode);
    EXPECT_EQ(ecode, 0);
    uint16_t rc = 0;
    close_with_rc(layer, handle, rc);
    EXPECT_EQ(rc, dos_err::invalid_handle);

    std::ifstream in(root / "wc/ALLUSERS.DAT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(123, 4), "uNWu");
}

TEST_F(HostFilesTest, OpenFailuresBecomeECodes) {
    struct Case {
        std::string name;
        uint16_t mode;
        uint16_t ecode;
    };
    for (const Case& c : std::vector<Case>{{z("MISSING.DAT"), 2, 258},
                                           {std::string(1, '\0'), 2, 258},
                                           {z("NOWHERE\\X.DAT"), 2, 259},
                                           {z("WC"), 0, 261},
                                           {z("SECLEVEL.DAT"), 3, 268}}) {
        SCOPED_TRACE(c.name);
        uint16_t handle = 0, ecode = 0;
        file_open(layer, file_action::open_existing, c.name, c.mode, handle, ecode);
        EXPECT_EQ(ecode, c.ecode);
        EXPECT_EQ(handle, 0);
    }
}

TEST_F(HostFilesTest, SecondWriterIsRefusedButADenyNoneReaderIsNot) {
    uint16_t first = 0, second = 0, reader = 0, ecode = 0;
    file_open(layer, file_action::open_existing, z("SECLEVEL.DAT"), 2, first, ecode);
    ASSERT_EQ(ecode, 0);
    file_open(layer, file_action::open_existing, z("SECLEVEL.DAT"), 2, second, ecode);
    EXPECT_EQ(ecode, 256 + dos_err::sharing_violation);
    EXPECT_EQ(second, 0);
    file_open(layer, file_action::open_existing, z("SECLEVEL.DAT"), 0x40, reader, ecode);
    EXPECT_EQ(ecode, 0);
}

TEST_F(HostFilesTest, ReadOnlyFileCannotBeOpenedForWriting) {
    // A file without write permission is read-only to DOS, for the superuser too.
    fs::permissions(root / "seclevel.dat", fs::perms::owner_read);
    uint16_t handle = 0, ecode = 0;
    file_open(layer, file_action::open_existing, z("SECLEVEL.DAT"), 2, handle, ecode);
    EXPECT_EQ(ecode, 256 + dos_err::access_denied);
    file_open(layer, file_action::open_existing, z("SECLEVEL.DAT"), 0x40, handle, ecode);
    EXPECT_EQ(ecode, 0);
}

}  // namespace
}  // namespace relevel
