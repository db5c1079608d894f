#include "main_support/report_text.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/text_columns.h"

namespace relevel {
namespace {

const std::string ellipsis = "\xe2\x80\xa6";  // …

using fakes::columns_of;

// A host path shortened to fit a row leaves out whole folders: first those above the
// drive folder, from the one nearest it, then those between it and the file name, then
// all but the folder that holds the file, then all but the file name.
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
                          Case{60, "/" + ellipsis + "/c/" + ellipsis + "/ALLUSERS.DAT"},
                          Case{53, "ALLUSERS.DAT"}}) {
        SCOPED_TRACE(c.columns);
        const std::string line = text.fitted(c.columns, ellipsis);
        EXPECT_EQ(line, "relevel: " + c.shown + tail);
        EXPECT_LE(columns_of(line), c.columns);
    }
    EXPECT_EQ(text.whole(), "relevel: " + path + tail);
    // The folder that holds the file, when that is shorter than the drive folder's form.
    const ReportText deep("relevel: " + marked_path("/srv/dos/drive_c/WC30/DATA/ALLUSERS.DAT", 4) +
                          tail);
    EXPECT_EQ(deep.fitted(54, ellipsis), "relevel: " + ellipsis + "/DATA/ALLUSERS.DAT" + tail);
}

TEST(ReportText, TheLongestPathIsShortenedFirstWindowsPathsToo) {
    const std::string deep = "Z:\\srv\\backups\\2024\\dos\\C\\WC30\\WC30\\ALLUSERS.DAT";
    const std::string near = "Z:\\srv\\dos\\C\\WC30\\ALLUSERS.DAT";
    const ReportText text("ALLUSERS.DAT could be any of " + marked_path(near, 3) + ", " +
                          marked_path(deep, 3));
    EXPECT_EQ(text.fitted(100, "..."),
              "ALLUSERS.DAT could be any of " + near + ", Z:\\srv\\...\\WC30\\WC30\\ALLUSERS.DAT");
}

// Words that do not fit even with every path at its shortest are given in their brief
// form; only what still does not fit is cut at the end. A column is a character,
// whatever its UTF-8 length.
TEST(ReportText, TheBriefWordsComeBeforeAnyCut) {
    const std::string path = "/z\xc3\xbcrich/c/WC30/ALLUSERS.DAT";
    const std::string words = ": ended by Ctrl-C; 12 user records modified before it";
    const std::string advice = "; run relevel again with the same answers";
    const ReportText text("relevel: " + marked_path(path, 3) + words + advice,
                          "relevel: ended by Ctrl-C; 12 modified; run again with the same answers");
    EXPECT_EQ(text.fitted(130, ellipsis), "relevel: " + path + words + advice);
    EXPECT_EQ(text.fitted(115, ellipsis), "relevel: ALLUSERS.DAT" + words + advice);
    for (std::size_t columns : {114, 79, 70}) {
        EXPECT_EQ(text.fitted(columns, ellipsis),
                  "relevel: ended by Ctrl-C; 12 modified; run again with the same answers");
    }
    EXPECT_EQ(text.fitted(40, ellipsis), "relevel: ended by Ctrl-C; 12 modified;" + ellipsis);
    EXPECT_EQ(ReportText("plain words").fitted(5, "..."), "pl...");
}

}  // namespace
}  // namespace relevel
