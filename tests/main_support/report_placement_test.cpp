#include "main_support/report_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main_support/report_text.h"

namespace relevel {
namespace {

const std::string ellipsis = "\xe2\x80\xa6";  // …

// The rule every host places the line by: row 24 in one column less than the width on a
// terminal of 25 or 26 rows, the row below the screen in the whole width on a taller one,
// and the line whole where no terminal of at least 25 rows shows the screen.
TEST(ReportPlacement, TheRowAndTheWidthFollowTheTerminalsSize) {
    const std::string path = "/home/sysop/dos/c/WC30/ALLUSERS.DAT";
    const std::string words = ": 48 user records modified before it";
    const ReportText text("relevel: " + marked_path(path, 3) + words);
    const std::string whole = "relevel: " + path + words;
    ASSERT_EQ(whole.size(), 80u);
    struct Case {
        std::optional<TerminalSize> screen;
        int row;
        std::size_t width;  // the columns the line may take; 0: any
    };
    for (const Case& c : {Case{std::nullopt, 0, 0}, Case{TerminalSize{24, 80}, 0, 0},
                          Case{TerminalSize{25, 1}, 0, 0}, Case{TerminalSize{25, 80}, 24, 79},
                          Case{TerminalSize{26, 80}, 24, 79}, Case{TerminalSize{27, 80}, 26, 80},
                          Case{TerminalSize{30, 120}, 26, 120},
                          Case{TerminalSize{25, 40}, 24, 39}}) {
        SCOPED_TRACE(c.screen ? std::to_string(c.screen->columns) + "x" +
                                    std::to_string(c.screen->rows)
                              : std::string("no terminal"));
        const ReportPlacement placed = place_report(text, c.screen, ellipsis);
        EXPECT_EQ(placed.row, c.row);
        if (c.width == 0 || c.width >= whole.size()) {
            EXPECT_EQ(placed.text, whole);
        } else {
            EXPECT_EQ(placed.text, text.fitted(c.width, ellipsis));
        }
    }
}

}  // namespace
}  // namespace relevel
