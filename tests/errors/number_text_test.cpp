#include "errors/number_text.h"

#include <gtest/gtest.h>

namespace relevel {
namespace {

TEST(BasicNumberText, LeadingSpaceOnlyForNonNegativeValues) {
    struct Case {
        int value;
        const char* text;
    };
    for (const Case& c : {Case{0, " 0"}, Case{5, " 5"}, Case{258, " 258"}, Case{65535, " 65535"},
                          Case{-1, "-1"}, Case{-32768, "-32768"}}) {
        EXPECT_EQ(basic_number_text(c.value), c.text);
    }
}

}  // namespace
}  // namespace relevel
