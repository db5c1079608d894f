#include "host/key_input.h"

#include <gtest/gtest.h>

#include <string>

namespace relevel {
namespace {

TEST(KeyLength, SplitsInputIntoWholeKeys) {
    struct Case { std::string input; bool utf8; std::size_t length; };
    const Case cases[] = {
        {"", true, 0},
        {"ab", true, 1},
        {"\r", true, 1},
        {"\x1b", true, 0},             // more may come
        {"\x1b[", true, 0},
        {"\x1b[A", true, 3},           // cursor up
        {"\x1b[15~x", true, 5},        // F5
        {"\x1b[1;5C", true, 6},        // Ctrl-Right
        {"\x1b[1;5", true, 0},
        {"\x1bOP", true, 3},           // F1
        {"\x1bO", true, 0},
        {"\x1b[[A", true, 4},          // F1 on the Linux console
        {"\x1b[[", true, 0},
        {"\x1bx", true, 2},            // Alt-x
        {"\x1b\x1b[A", true, 1},       // Esc, then cursor up
        {"\x1b[1\x01", true, 3},       // broken off by a control byte
        {"\xc3\xa9x", true, 2},
        {"\xc3\xa9x", false, 1},
        {"\xe2\x82", true, 0},
        {"\xe2\x82\xac", true, 3},
        {"\xc3" "A", true, 1},         // bad continuation: the lead byte alone
        {"\xff", true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_length(c.input, c.utf8), c.length) << testing::PrintToString(c.input);
    }
}

}  // namespace
}  // namespace relevel
