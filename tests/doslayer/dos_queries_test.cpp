#include "doslayer/dos_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/faulty_dos.h"
#include "fakes/memory_dos.h"
#include "platform/run_time_error.h"

namespace relevel {
namespace {

using fakes::MemoryDos;
namespace attr = fakes::attr;

std::string z(const std::string& name) { return name + std::string(1, '\0'); }

TEST(CountMatchingFiles, CountsEveryEntryButTheVolumeLabel) {
    struct Case {
        std::string name;
        uint16_t count;
    };
    const std::vector<Case> cases = {
        {"MAKEWILD.DAT", 1},
        {"makewild.dat", 1},
        {"HIDDEN.DAT", 1},
        {"SYSTEM.DAT", 1},
        {"WC", 1},
        {"LABEL", 0},
        {"MISSING.DAT", 0},
        {"NODIR\\ALLUSERS.DAT", 0},
        {"WC\\ALLUSERS.DAT", 1},
        {"C:\\WC\\ALLUSERS.DAT", 1},
        {"*.DAT", 4},
        {"*.*", 6},        // directories too, never the volume label
        {"????????", 1},   // names without an extension: WC
        {"WC\\*.*", 2},
    };
    MemoryDos dos;
    dos.add_file("MAKEWILD.DAT", "x");
    dos.add_file("HIDDEN.DAT", "", attr::hidden);
    dos.add_file("SYSTEM.DAT", "", attr::system | attr::read_only);
    dos.add_file("SECLEVEL.DAT", "");
    dos.add_directory("WC");
    dos.add_file("LABEL", "", attr::volume_label);
    dos.add_file("WC\\ALLUSERS.DAT", "");
    dos.add_file("WC\\README", "");
    dos.add_file("C:\\WC\\ALLUSERS.DAT", "");
    dos.add_directory("ARCHIVE.OLD");
    FileLayer layer(dos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t count = 999;
        count_matching_files(layer, z(c.name), count);
        EXPECT_EQ(count, c.count);
    }
}

TEST(CountMatchingFiles, SearchesWithItsOwnAreaAndAttributeF7) {
    MemoryDos dos;
    dos.add_file("MAKEWILD.DAT", "1234567");
    FileLayer layer(dos);
    FindArea before;
    dos.set_transfer_area(&before);
    dos.log.clear();
    uint16_t count = 0;
    count_matching_files(layer, z("MAKEWILD.DAT"), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dos.transfer_area, &layer.find_area);  // not put back
    EXPECT_EQ(dos.services(), (std::vector<std::string>{"set_dta", "find_first", "find_next"}));
    EXPECT_EQ(dos.log[1].mode, 0x00F7);
    EXPECT_EQ(dos.log[1].name, "MAKEWILD.DAT");
    EXPECT_EQ(layer.find_area.bytes[fakes::find_record::size], 7);
}

TEST(CountMatchingFiles, DeviceFailureIsLeftToThePlatformsOwnHandling) {
    MemoryDos dos;
    dos.add_file("MAKEWILD.DAT", "x");
    auto fault = fakes::critical_call(fakes::DosCallKind::find, 1, critical_err::not_ready);
    {
        fakes::FaultyDos faulty(dos, fault);
        FileLayer layer(faulty);
        uint16_t count = 9;
        count_matching_files(layer, z("MAKEWILD.DAT"), count);
        EXPECT_EQ(count, 0);
    }
    fault.platform_raises = true;
    fakes::FaultyDos faulty(dos, fault);
    FileLayer layer(faulty);
    uint16_t count = 9;
    try {
        count_matching_files(layer, z("MAKEWILD.DAT"), count);
        FAIL() << "no run-time error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number, runtime_err::disk_not_ready);
    }
    EXPECT_EQ(dos.calls_of("set_vector"), 0);
}

TEST(CloseWithRc, GivesDosErrorCodeWithoutTouchingTheHandle) {
    MemoryDos dos;
    dos.add_file("ALLUSERS.DAT", "data");
    FileLayer layer(dos);
    uint16_t handle = 0;
    ASSERT_FALSE(dos.open(z("ALLUSERS.DAT"), 2, handle).failed);
    const uint16_t opened = handle;

    uint16_t rc = 99;
    close_with_rc(layer, handle, rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(handle, opened);
    EXPECT_FALSE(dos.is_open(opened));

    close_with_rc(layer, handle, rc);
    EXPECT_EQ(rc, dos_err::invalid_handle);
    EXPECT_EQ(handle, opened);
    // No capture is put in place around the close.
    EXPECT_EQ(dos.calls_of("set_vector"), 0);
}

}  // namespace
}  // namespace relevel
