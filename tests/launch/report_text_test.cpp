#include "launch/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace relevel {
namespace {

const std::string ellipsis = "\xe2\x80\xa6";  // …

std::size_t columns_of(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A host path shortened to fit a row keeps its drive folder and its file name, and leaves
// out whole folders in its middle: first those above the drive folder, from the one
// nearest it, then those between it and the file name.
TEST(ReportText, APathTooLongForTheRowIsShortenedInTheMiddle) {
    const std::string path = "/home/sysop/dos/c/WC30/DATA/ALLUSERS.DAT";
    // C:\WC30\DATA\ALLUSERS.DAT: three components below the drive folder c.
    const ReportText text("relevel: " + marked_path(path, 4) + ": 48 user records modified");
    const std::string tail = ": 48 user records modified";
    struct Case {
        std::size_t columns;
        std::string shown;
    };
    for (const Case& c : {Case{100, path},
                          Case{9 + path.size() + tail.size(), path},
                          Case{74, "/home/sysop/" + ellipsis + "/c/WC30/DATA/ALLUSERS.DAT"},
                          Case{70, "/home/" + ellipsis + "/c/WC30/DATA/ALLUSERS.DAT"},
                          Case{66, "/" + ellipsis + "/c/WC30/DATA/ALLUSERS.DAT"},
                          Case{60, "/" + ellipsis + "/c/" + ellipsis + "/ALLUSERS.DAT"}}) {
        SCOPED_TRACE(c.columns);
        const std::string line = text.fitted(c.columns, ellipsis);
        EXPECT_EQ(line, "relevel: " + c.shown + tail);
        EXPECT_LE(columns_of(line), c.columns);
    }
    EXPECT_EQ(text.whole(), "relevel: " + path + tail);
}

TEST(ReportText, TheLongestPathIsShortenedFirstWindowsPathsToo) {
    const std::string deep = "Z:\\srv\\backups\\2024\\dos\\C\\WC30\\WC30\\ALLUSERS.DAT";
    const std::string near = "Z:\\srv\\dos\\C\\WC30\\ALLUSERS.DAT";
    const ReportText text("ALLUSERS.DAT could be any of " + marked_path(near, 3) + ", " +
                          marked_path(deep, 3));
    EXPECT_EQ(text.fitted(100, "..."),
              "ALLUSERS.DAT could be any of " + near + ", Z:\\srv\\...\\WC30\\WC30\\ALLUSERS.DAT");
}

// Words that do not fit even with every path at its shortest are cut at the end; a
// column is a character, whatever its UTF-8 length.
TEST(ReportText, WhatStillDoesNotFitIsCutAtTheEnd) {
    const ReportText text("relevel: " + marked_path("/z\xc3\xbcrich/c/WC30/ALLUSERS.DAT", 3) +
                          ": ended by signal 2; 12 user records modified before it; run relevel "
                          "again with the same answers");
    const std::string line = text.fitted(79, ellipsis);
    EXPECT_EQ(columns_of(line), 79u) << line;
    EXPECT_EQ(line.substr(0, 9), "relevel: ");
    EXPECT_EQ(line.substr(line.size() - ellipsis.size()), ellipsis);
    EXPECT_NE(line.find("/" + ellipsis + "/c/" + ellipsis + "/ALLUSERS.DAT: ended by signal 2"),
              std::string::npos)
        << line;
    EXPECT_EQ(ReportText("plain words").fitted(5, "..."), "pl...");
}

}  // namespace
}  // namespace relevel
